#include "componenthost.h"

#include "utilities.h"

#include <QStandardItemModel>

namespace kyt {

QString cellText(const QVariant& value) {
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (value.type() == QVariant::List) {
        QStringList parts;
        for (const QVariant& v : value.toList())
            parts << v.toString();
        return parts.join(QStringLiteral(", "));
    }
    return value.toString();
}

namespace {

QString textOf(const QVariant& value) {
    return cellText(value);
}

const QString& textOf(const QString& text) {
    return text;
}

// Builds read-only items. Each is cloned from an item that carries the flags already (one data
// write per cell, not two); a cell with the text of the cell above (actions, states and flags
// repeat from row to row) is cloned from that item, so the two share their data until one of
// them is changed.
class ReadOnlyItems {
public:
    ReadOnlyItems() { m_prototype.setEditable(false); }

    template <class Row> QList<QStandardItem*> row(const Row& values) {
        QList<QStandardItem*> items;
        items.reserve(values.size());
        for (int c = 0; c < values.size(); ++c) {
            const QString text = textOf(values.at(c));
            QStandardItem* above = c < m_above.size() ? m_above.at(c) : nullptr;
            if (above && sameText(above->text(), text)) {
                items << above->clone();
            } else {
                QStandardItem* item = m_prototype.clone();
                item->setData(text, Qt::DisplayRole);
                items << item;
            }
        }
        m_above = items;
        return items;
    }

private:
    static bool sameText(const QString& a, const QString& b) { return a == b && a.isNull() == b.isNull(); }

    QStandardItem m_prototype;
    QList<QStandardItem*> m_above;
};

template <class Row> void fillRows(QStandardItemModel* model, const QList<Row>& rows) {
    ReadOnlyItems make;
    QList<QList<QStandardItem*>> itemRows;
    itemRows.reserve(rows.size());
    for (const Row& row : rows)
        itemRows << make.row(row);
    if (auto* table = qobject_cast<TableModel*>(model)) {
        table->replace_rows(itemRows);
        return;
    }
    model->removeRows(0, model->rowCount());
    for (const QList<QStandardItem*>& items : qAsConst(itemRows))
        model->appendRow(items);
}

} // namespace

QList<QStandardItem*> read_only_row(const QVariantList& values) {
    return ReadOnlyItems().row(values);
}

void fill_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) {
    fillRows(model, rows);
}

void fill_text_table_model(QStandardItemModel* model, const QList<QStringList>& rows) {
    fillRows(model, rows);
}

} // namespace kyt
