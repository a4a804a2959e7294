#include "changelogeditorcomponent.h"

#include "changelog.h"
#include "componenthost.h"
#include "confighandler.h"
#include "constants.h"
#include "errors.h"

#include <QCoreApplication>
#include <QStandardItemModel>

namespace kyt {

namespace {
bool extendedStyle() {
    // The product data's rule, so that the table form is only asked of an extended changelog:
    // the setting "True", or no settings at all.
    ConfigHandler* cfg = ConfigHandler::cfg();
    return !cfg || cfg->use_extended_changelog() == QLatin1String("True");
}
} // namespace

ChangelogEditorComponent::ChangelogEditorComponent(ComponentHost* host, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_extended(extendedStyle()) {
    logger().debug(QStringLiteral("Initialize changelog editor"));
    ControlFileData* data = m_host->controller()->controlData();
    if (m_extended) {
        m_model = new QStandardItemModel(0, ColumnCount, this);
        retranslateMsg();
    } else {
        m_model = new QStandardItemModel(this);
        auto* item = new QStandardItem(data ? data->changelog() : QString());
        m_model->setItem(0, 0, item);
    }
    m_model->setObjectName(QStringLiteral("model_changelog"));

    // Connected before the first fill: filling the table counts as a change, so closing the
    // extended editor always writes the table back in its rendered form.
    connectItemChanged(true);
    connect(m_model, &QStandardItemModel::rowsInserted, this, &ChangelogEditorComponent::setChanged);
    connect(m_model, &QStandardItemModel::rowsRemoved, this, &ChangelogEditorComponent::setChanged);

    if (m_extended && data)
        reload();
}

void ChangelogEditorComponent::reload() {
    ControlFileData* data = m_host->controller()->controlData();
    if (!data)
        return;
    if (!m_extended) {
        connectItemChanged(false);
        m_model->item(0, 0)->setText(data->changelog());
        connectItemChanged(true);
        _modelDataChanged = false;
        return;
    }
    QList<QVariantList> rows;
    const QList<QStringList> table = data->changelog_gettable();
    rows.reserve(table.size());
    for (const QStringList& row : table)
        rows << tableRow(row);
    update_table_model(m_model, rows);
    // Only a table that differs from the text counts as a change (the initial entry of an
    // empty changelog, converted free text): closing an untouched editor then leaves the
    // changelog as it was, byte for byte.
    _modelDataChanged = changelog::converts(data->changelog());
}

QVariantList ChangelogEditorComponent::tableRow(const QStringList& row) {
    // The body is always the last element, however many words the header had; header words
    // beyond the urgency stay with it, missing ones are empty (and fail the entry rules only
    // when the entry is written back).
    QStringList words = row.mid(0, row.size() - 1);
    const QString details = row.isEmpty() ? QString() : row.last();
    while (words.size() < ColDetails)
        words << QString();
    if (words.size() > ColDetails) {
        words[ColUrgency] = words.mid(ColUrgency).join(QLatin1Char(' '));
        words = words.mid(0, ColDetails);
    }
    QVariantList values;
    for (const QString& word : qAsConst(words))
        values << word;
    values << details;
    return values;
}

void ChangelogEditorComponent::setChanged() {
    _modelDataChanged = true;
}

void ChangelogEditorComponent::connectItemChanged(bool on) {
    disconnect(m_itemChanged);
    if (on)
        m_itemChanged =
            connect(m_model, &QStandardItemModel::itemChanged, this, &ChangelogEditorComponent::setChanged);
}

void ChangelogEditorComponent::update_table_model(QStandardItemModel* model,
                                                  const QList<QVariantList>& rows) {
    const bool own = model == m_model;
    if (own)
        connectItemChanged(false);
    // Rows one by one from the last: the views follow each removal like a user's delete.
    for (int row = model->rowCount() - 1; row >= 0; --row)
        model->removeRow(row);
    for (const QVariantList& values : rows) {
        QList<QStandardItem*> items;
        items.reserve(values.size());
        for (const QVariant& value : values) {
            const QString text = value.type() == QVariant::StringList
                                     ? value.toStringList().join(QStringLiteral(", "))
                                     : value.toString();
            auto* item = new QStandardItem(text);
            item->setEditable(false);
            items << item;
        }
        model->appendRow(items);
    }
    if (own)
        connectItemChanged(true);
    emit modelDataUpdated();
}

void ChangelogEditorComponent::add_entry() {
    logger().debug(QStringLiteral("Add changelog entry"));
    ControlFileData* data = m_host->controller()->controlData();
    const QString id = data ? data->id() : QString();
    const QString version =
        data ? QStringLiteral("(%1-%2)").arg(data->productversion(), data->packageversion()) : QString();
    const QStringList values = {
        id, version, CHLOG_STATI.first(), changelog_block_marker() + CHLOG_URGENCIES.first(),
        QStringLiteral("\n") +
            QCoreApplication::translate("changelogController", "Please add a short description.") +
            changelog_footer()};
    QList<QStandardItem*> items;
    for (const QString& value : values) {
        auto* item = new QStandardItem(value);
        item->setEditable(false);
        items << item;
    }
    m_model->insertRow(0, items);
}

void ChangelogEditorComponent::remove_entry(int row) {
    if (m_model->rowCount() == 1) {
        m_host->controller()->msgbox(
            QCoreApplication::translate("changelogController", "Last entry can't be deleted!"),
            MsgEnum::MS_WARN);
        return;
    }
    if (row < 0 || row >= m_model->rowCount())
        return;
    logger().debug(QStringLiteral("Remove changelog entry: ") + QString::number(row));
    m_model->removeRow(row);
}

void ChangelogEditorComponent::update_backend_data() {
    m_errorRow = -1;
    ControlFileData* data = m_host->controller()->controlData();
    if (!data)
        return;
    if (!m_extended) {
        const QStandardItem* item = m_model->item(0, 0);
        data->set_changelog(item ? item->text() : QString());
        return;
    }
    // Every row is checked before the product data is touched: all or nothing.
    QList<ChangelogEntry> entries;
    entries.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row) {
        m_errorRow = row;
        QStringList cells;
        for (int col = 0; col < ColumnCount; ++col) {
            const QStandardItem* item = m_model->item(row, col);
            if (!item)
                throw ValidationError(QStringLiteral("Changelog row %1 has no column %2").arg(row).arg(col));
            cells << item->text();
        }
        ChangelogEntry entry(cells.at(ColProductId));
        entry.set_version(cells.at(ColVersion));
        entry.set_status(cells.at(ColStatus));
        entry.set_urgency(cells.at(ColUrgency));
        entry.set_text(cells.at(ColDetails));
        entries << entry;
    }
    m_errorRow = -1;
    data->set_changelog(entries);
}

bool ChangelogEditorComponent::apply_edits() {
    // What is still in a detail field counts as typed.
    emit pendingEditsWanted();
    if (!_modelDataChanged)
        return true;
    ControlFileData* data = m_host->controller()->controlData();
    const QString before = data ? data->changelog() : QString();
    try {
        update_backend_data();
        if (data && data->changelog() != before)
            emit changelogWritten();
    } catch (const ValidationError& e) {
        const int row = m_errorRow;
        const auto cell = [this, row](int column) {
            const QStandardItem* item = row >= 0 ? m_model->item(row, column) : nullptr;
            return item ? item->text() : QString();
        };
        const QString reason =
            QCoreApplication::translate("changelogController", "Entry %1 (%2 %3): %4")
                .arg(QString::number(row + 1), cell(ColProductId), cell(ColVersion), e.message());
        logger().error(
            QStringLiteral("Error while updating backend data, check for erroneous changelog entries."));
        logger().error(reason);
        if (row >= 0)
            emit entryRejected(row);
        m_host->controller()->msgbox(
            QCoreApplication::translate("changelogController",
                                        "Error in changelog data, check for erroneous changelog entries "
                                        "or use simple editor mode.") +
                QStringLiteral("@@") + reason,
            MsgEnum::MS_ERR, m_window);
        return false;
    }
    return true;
}

void ChangelogEditorComponent::close_dialog() {
    // A rejected entry keeps the editor open with everything typed, so it can be corrected.
    if (!apply_edits())
        return;
    logger().debug(QStringLiteral("Close changelog editor"));
    emit closeAccepted();
    logger().debug(QStringLiteral("Emit signal changelogClosed"));
    emit changelogClosed();
}

void ChangelogEditorComponent::retranslateMsg() {
    if (!m_extended || !m_model)
        return;
    m_model->setHorizontalHeaderLabels({QCoreApplication::translate("changelogController", "product id"),
                                        QCoreApplication::translate("changelogController", "version"),
                                        QCoreApplication::translate("changelogController", "status"),
                                        QCoreApplication::translate("changelogController", "urgency")});
}

} // namespace kyt
