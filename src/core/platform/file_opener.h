#pragma once

#include <QString>

namespace virav::platform {

// Hands a file to the operating system's open-with-default-application service, by its path
// alone (never through a shell). The desktop implementation lives where the GUI library is
// linked; tests pass a recorder.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // True when the request was handed over; the outcome of the opening is not known.
    virtual bool openWithDefaultApp(const QString& path) = 0;
};

}  // namespace virav::platform
