#pragma once

#include <QStringView>

namespace virav {

// The colour (0xAARRGGBB, opaque) of a contact stage of the customer pipeline, by its exact key:
// "new" blue, "contacted" gold, "follow_up" amber, "converted" green, "lost" red, any other key
// (letter case counts) grey.
quint32 stageColor(QStringView stage);

}  // namespace virav
