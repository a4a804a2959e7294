/*
 * Turns rows of variant values into read-only display items and fills a standard item model with
 * them, so list values appear as comma-joined text in one cell.
 */
#include "host.h"

#include "utilities.h"

#include <QStandardItemModel>

namespace kyt {

// A list such as {"a", 1} becomes "a, 1"; any other value uses QVariant's own string conversion.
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

QList<QStandardItem*> read_only_row(const QVariantList& values) {
    // Cloned from an item that carries the flags already: one data write per cell, not two.
    QStandardItem prototype;
    prototype.setEditable(false);
    QList<QStandardItem*> items;
    items.reserve(values.size());
    for (const QVariant& value : values) {
        QStandardItem* item = prototype.clone();
        item->setData(cellText(value), Qt::DisplayRole);
        items << item;
    }
    return items;
}

void fill_table_model(QStandardItemModel* model, const QList<QVariantList>& rows) {
    QList<QList<QStandardItem*>> itemRows;
    itemRows.reserve(rows.size());
    for (const QVariantList& row : rows)
        itemRows << read_only_row(row);
    // A TableModel takes all rows in one replace_rows call; any other model is first emptied and
    // then appended to row by row.
    if (auto* table = qobject_cast<TableModel*>(model)) {
        table->replace_rows(itemRows);
        return;
    }
    model->removeRows(0, model->rowCount());
    for (const QList<QStandardItem*>& items : qAsConst(itemRows))
        model->appendRow(items);
}

} // namespace kyt
