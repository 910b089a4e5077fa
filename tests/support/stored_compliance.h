#pragma once

#include "core/compliance/compliance_config.h"
#include "data/database/app_database.h"
#include "tables/app_settings_table.h"

namespace virav::test {

// Puts settings in place as a fixture, without the store's check of who saves and of the values:
// a test of the contact rule may need a window that the settings dialog would refuse.
inline void storeComplianceRow(AppDatabase& database, const ComplianceConfig& config)
{
    database.runAndWait([json = config.toJsonText()](SqlConnection& c) {
        c.insertOrUpdate(AppSettingsCompanion{.key = QStringLiteral("compliance_config"), .value = json});
    });
}

}  // namespace virav::test
