#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace virav {

// The application's outlined pictograms, drawn as strokes on a 24-unit grid so they stay crisp at
// every size and take any colour (a sidebar row recolours its icon when it becomes the shown one).
enum class LineIcon {
    Dashboard,
    Calendar,
    Briefcase,
    Contacts,
    Article,
    LocationPin,
    Sms,
    Email,
    Receipt,
    Insights,
    Payments,
    CashFlow,
    Media,
    TimeCard,
    Leave,
    Users,
    Roles,
    Sync,
    Menu,
    MenuOpen,
    Lock,
    LockOpen,
    Logout,
    Person,
    Eye,
    EyeOff,
    Error,
    ExpandMore,
    ExpandLess,
    CardOff,
    ChevronLeft,
    ChevronRight,
    ArrowBack,
    Wallet,
    Timer,
    Handshake,
    ForwardToInbox,
    Phone,
    AddCall,
    PersonAdd,
    Flag,
    Note,
    Block,
    Check,
    CheckCircle,
    Close,
    Settings,
    Copy,
    Send,
    Tune,
    Edit,
    TravelExplore,
    SignedDocument,
    History,
    ToggleOn,
    ToggleOff,
    Upload,
    Add,
    Folder,
    Shield,
    Wand,
    DragHandle,
    Columns,
};

// Draws the icon into box (square or not: it is fitted and centred).
void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& color);

// The icon as a QIcon for buttons, rendered at `size` logical pixels for normal and high-DPI screens.
QIcon lineIcon(LineIcon icon, const QColor& color, int size = 24);

}  // namespace virav
