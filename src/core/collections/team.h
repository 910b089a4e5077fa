#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace virav {

// Endorsement teams of an account. An account that was never endorsed (no team) belongs to
// "tele" wherever teams are filtered or counted.
class Team {
public:
    Team() = delete;

    static inline const QString kTele = QStringLiteral("tele");
    static inline const QString kDigital = QStringLiteral("digital");
    static inline const QString kField = QStringLiteral("field");
    static inline const QString kLegal = QStringLiteral("legal");

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
    // The team an account counts under: its own, or "tele" when it has none.
    static QString effective(const std::optional<QString>& endorsedTeam);
};

}  // namespace virav
