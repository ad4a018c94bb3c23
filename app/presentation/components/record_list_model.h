#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

// A list model over records shown by a painting delegate: one row per record, in order. Each
// row's text (what a screen reader says of it) comes from textOf.
template <typename Record>
class RecordListModel : public QAbstractListModel {
public:
    using TextOf = QString (*)(const Record&);

    explicit RecordListModel(TextOf textOf, QObject* parent = nullptr) : QAbstractListModel(parent), m_textOf(textOf) {}

    void setRecords(std::vector<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    // The same number of rows with new contents: repainted in place, the view keeps its place.
    void updateRecords(std::vector<Record> records)
    {
        if (records.size() != m_records.size())
            return setRecords(std::move(records));
        m_records = std::move(records);
        if (!m_records.empty())
            emit dataChanged(index(0), index(int(m_records.size()) - 1));
    }
    const std::vector<Record>& records() const { return m_records; }

    // The record of a row of a model of this kind, nullptr for any other index.
    static const Record* recordAt(const QModelIndex& index)
    {
        const auto* model = dynamic_cast<const RecordListModel*>(index.model());
        if (!model || index.row() < 0 || index.row() >= int(model->m_records.size()))
            return nullptr;
        return &model->m_records[size_t(index.row())];
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const Record* record = recordAt(index);
        if (record && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
            return m_textOf(*record);
        return {};
    }

private:
    TextOf m_textOf;
    std::vector<Record> m_records;
};
