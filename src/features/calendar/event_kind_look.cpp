/*
 * Maps an event kind's name to its theme colour and icon; any name not matched exactly, case
 * included, gets the hint colour and calendar icon.
 */
#include "features/calendar/event_kind_look.h"

namespace virav {

EventKindLook EventKindLook::of(QStringView kind, const AppTheme& theme)
{
    if (kind == u"followup")
        return {theme.blue, LineIcon::Bell};
    if (kind == u"ptp")
        return {theme.secondary, LineIcon::Handshake};
    if (kind == u"visit")
        return {theme.success, LineIcon::LocationPin};
    if (kind == u"arrangement")
        return {theme.primary, LineIcon::RepeatEvent};
    if (kind == u"leave")
        return {theme.warning, LineIcon::Leave};
    return {theme.hintInk, LineIcon::Calendar};
}

}  // namespace virav
