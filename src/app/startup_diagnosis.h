#pragma once

#include <QString>

#include <exception>

namespace virav::startup {

// What the start-up knew when it failed, for telling the user what went wrong.
struct FailureContext {
    QString databaseFile;  // empty before the database object exists
};

// What went wrong and what to do about it, in the words of the person at the PC, for the failures
// a user can mend (the desktop keyring and the key in it, the database file, the first password);
// empty for any other error, which only the technical text can describe.
QString explainFailure(const std::exception_ptr& error, const FailureContext& context);

}  // namespace virav::startup
