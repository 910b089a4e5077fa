/*
 * Keeps the four team codes and their labels in one table built on first use, which backs codes()
 * and label(). effective resolves the team an account counts under, treating no team as tele.
 */
#include "core/collections/team.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& teams()
{
    static const CodeTable table({
        {Team::kTele, QStringLiteral("Tele-collection")},
        {Team::kDigital, QStringLiteral("Digital (blast)")},
        {Team::kField, QStringLiteral("Skips / Field")},
        {Team::kLegal, QStringLiteral("Legal")},
    });
    return table;
}

}  // namespace

const QStringList& Team::codes()
{
    return teams().codes();
}

QString Team::label(QStringView code)
{
    return teams().labelOrCode(code);
}

QString Team::effective(const std::optional<QString>& endorsedTeam)
{
    // Only an absent team becomes "tele"; a team that is present is returned as it is, even when
    // it is unlisted.
    return endorsedTeam.value_or(kTele);
}

}  // namespace virav
