#include "core/access/app_section.h"

namespace virav::app_section {

const std::vector<AppSection>& all()
{
    static const std::vector<AppSection> sections{
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard"), kOperations},
        {QStringLiteral("accounts"), QStringLiteral("CRM (Collection Accounts)"), kOperations},
        {QStringLiteral("templates"), QStringLiteral("Letter & SMS Templates"), kOperations},
        {QStringLiteral("field"), QStringLiteral("Field Visits"), kOperations},
        {QStringLiteral("sms_blast"), QStringLiteral("SMS Blasting"), kOperations},
        {QStringLiteral("email_blast"), QStringLiteral("Email Blasting"), kOperations},
        {QStringLiteral("media"), QStringLiteral("Media Library"), kOperations},
        {QStringLiteral("reports"), QStringLiteral("Reports"), kFinance},
        {QStringLiteral("commission"), QStringLiteral("Agent Commission"), kFinance},
        {QStringLiteral("expenses"), QStringLiteral("Expenses"), kFinance},
        {QStringLiteral("cashflow"), QStringLiteral("Cash Flow"), kFinance},
    };
    return sections;
}

std::optional<AppSection> forKey(QStringView key)
{
    for (const AppSection& section : all()) {
        if (section.key == key)
            return section;
    }
    return std::nullopt;
}

}  // namespace virav::app_section
