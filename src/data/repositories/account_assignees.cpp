#include "data/repositories/account_assignees.h"

#include "data/database/sql_connection.h"

#include <QSet>
#include <QStringList>

namespace virav {

SqlCondition AccountAssignees::nobodys()
{
    // The live users are read once into a temporary index that each account looks its assignee up
    // in; the unary plus keeps the term from driving a search of the accounts.
    return SqlCondition(QStringLiteral("+assigned_to IS NULL OR +assigned_to NOT IN "
                                       "(SELECT uuid FROM users WHERE deleted_at IS NULL)"));
}

void AccountAssignees::showNobodysAsUnassigned(SqlConnection& connection, std::vector<CollectionAccount>& accounts)
{
    QSet<QString> assignees;
    for (const CollectionAccount& account : accounts) {
        if (account.assignedTo)
            assignees.insert(*account.assignedTo);
    }
    if (assignees.isEmpty())
        return;
    QStringList marks;
    SqlParams params;
    for (const QString& uuid : assignees) {
        marks << QStringLiteral("?");
        params.push_back(uuid);
    }
    QSet<QString> live;
    for (const ResultRow& row :
         connection.select(QStringLiteral("SELECT uuid FROM users WHERE deleted_at IS NULL AND uuid IN (%1)")
                               .arg(marks.join(QStringLiteral(", "))),
                           params))
        live.insert(row.text(u"uuid").value_or(QString()));
    for (CollectionAccount& account : accounts) {
        if (account.assignedTo && !live.contains(*account.assignedTo)) {
            account.assignedTo.reset();
            account.assignedName.reset();
        }
    }
}

void AccountAssignees::showNobodysAsUnassigned(SqlConnection& connection, CollectionAccount& account)
{
    std::vector<CollectionAccount> one{account};
    showNobodysAsUnassigned(connection, one);
    account = std::move(one.front());
}

}  // namespace virav
