/*
 * Builds a dark green QSplashScreen as a child widget of the owner window, with a hidden progress
 * bar over its lower part, and then shows, centres and hides it on request. setProgress and
 * incProgress pass the value through set_progress, show or hide the bar, and bring back a hidden
 * panel. close marks the overlay hidden, which is the flag setProgress checks. An event filter on
 * the panel swallows mouse clicks, so the panel goes away only through close(), and passes every
 * other event to handleChangeEvent.
 */
#include "splash.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QSplashScreen>

#include <cmath>

namespace kyt {

Splash::Splash(QWidget* owner, const QString& message)
    : QObject(owner)
    , m_owner(owner)
    , m_message(message) {
    QPixmap picture(PANEL_WIDTH, PANEL_HEIGHT);
    picture.fill(QColor(QStringLiteral("darkgreen")));
    m_panel = new QSplashScreen(picture);
    m_panel->setObjectName(QStringLiteral("kytSplashPanel"));
    // A child widget: the panel is painted inside the owner, not as a window of its own.
    m_panel->setParent(owner);
    m_panel->hide();
    // The filter must be in place before the panel is ever shown, or the first click would hide
    // it.
    m_panel->installEventFilter(this);
    // Taken while the panel is still whole, so the filter can still recognise it after the
    // QPointer has gone null during destruction.
    m_panelObject = m_panel.data();

    m_bar = new QProgressBar(m_panel);
    m_bar->setObjectName(QStringLiteral("kytSplashProgress"));
    // With the 380x100 panel the bar sits at x 38 and y 80 and is 304 wide and 10 high: the middle
    // 80 percent of the width, in the band from 80 to 90 percent of the height.
    m_bar->setGeometry(PANEL_WIDTH / 10, 8 * PANEL_HEIGHT / 10, 8 * PANEL_WIDTH / 10, PANEL_HEIGHT / 10);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->hide();
}

Splash::~Splash() {
    delete m_panel; // no-op when the owner already destroyed it
}

void Splash::set_progress(double value) {
    if (std::isnan(value))
        return; // a value the bar cannot take is ignored
    // incProgress(30) at progress 80 gives 110, which becomes 0 here.
    m_progress = (value > 100.0 || value < 0.0) ? 0.0 : value;
}

void Splash::updateBar() {
    if (m_bar)
        m_bar->setValue(static_cast<int>(std::lround(m_progress)));
}

void Splash::setProgress(std::optional<double> value) {
    if (m_bar) {
        if (value) {
            m_bar->setTextVisible(true);
            m_bar->show();
            set_progress(*value);
            updateBar();
        } else {
            m_bar->setTextVisible(false);
            m_bar->hide();
            m_bar->reset();
        }
    }
    // Also when something else hid the panel while the overlay counts as shown.
    if (m_hidden || (m_panel && m_panel->isHidden()))
        show_();
}

void Splash::incProgress(std::optional<double> value) {
    // Without a value the bar is hidden instead of moved; the added value goes through
    // set_progress, so overshooting 100 starts over at 0.
    setProgress(value ? std::optional<double>(m_progress + *value) : std::nullopt);
    QCoreApplication::processEvents();
}

void Splash::setParent(QWidget* owner) {
    m_owner = owner;
    QObject::setParent(owner);
    if (m_panel)
        m_panel->setParent(owner);
}

void Splash::close(bool flag) {
    Q_UNUSED(flag)
    logger().debug(QStringLiteral("Hide splash"));
    m_hidden = true;
    if (m_bar) {
        m_bar->hide();
        m_bar->reset();
    }
    if (m_panel)
        m_panel->close();
}

void Splash::show_(const QString& message) {
    if (!m_panel)
        return;
    m_hidden = false;
    logger().debug(QStringLiteral("Show splash, parent: ") +
                   (m_owner ? QString::fromLatin1(m_owner->metaObject()->className()) + QLatin1Char(' ') +
                                  m_owner->objectName()
                            : QStringLiteral("None")));
    m_panel->showMessage(message.isEmpty() ? m_message : message, Qt::AlignCenter, Qt::white);
    // Without an owner the rectangle stays empty and the panel is placed around the coordinate
    // origin.
    QRect area;
    if (m_owner) {
        if (auto* central =
                m_owner->findChild<QWidget*>(QStringLiteral("centralwidget"), Qt::FindDirectChildrenOnly))
            area = central->geometry();
        else
            area = m_owner->childrenRect();
    }
    // For an area centred at (500,300) and the panel rect centred at (189,49), the panel's
    // top-left lands at (311,251).
    m_panel->move(area.center() - m_panel->rect().center());
    m_panel->show();
    m_panel->raise();
    // Lets the panel paint before the caller goes on with synchronous work.
    QCoreApplication::processEvents();
}

bool Splash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panelObject) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // QSplashScreen hides itself on a click; the overlay stays until close().
            event->accept();
            return true;
        default:
            handleChangeEvent(event);
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kyt
