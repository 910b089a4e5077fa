#pragma once

#include "core/platform/file_opener.h"

#include <QString>
#include <QStringList>

namespace virav::test {

// Stands in for the desktop: records every path it is asked to open.
class RecordingFileOpener : public platform::FileOpener {
public:
    bool openWithDefaultApp(const QString& path) override
    {
        opened << path;
        return opens;
    }
    QStringList opened;
    bool opens = true;  // false: the system opened nothing, as when no application takes the type
};

}  // namespace virav::test
