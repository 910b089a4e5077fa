#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace virav::test {

// A JSON value's text, for comparing and printing values in QCOMPARE.
inline QString jsonText(const nlohmann::ordered_json& value)
{
    return QString::fromStdString(value.dump());
}

}  // namespace virav::test
