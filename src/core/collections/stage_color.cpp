/*
 * Maps a pipeline stage key to an opaque colour by exact, case-sensitive comparison, with grey for
 * any other key.
 */
#include "core/collections/stage_color.h"

namespace virav {

quint32 stageColor(QStringView stage)
{
    if (stage == u"new")
        return 0xFF2B6CB0;
    if (stage == u"contacted")
        return 0xFFC79A3B;
    if (stage == u"follow_up")
        return 0xFFC98A0F;
    if (stage == u"converted")
        return 0xFF2E7D5B;
    if (stage == u"lost")
        return 0xFFB3352E;
    return 0xFF5B6472;
}

}  // namespace virav
