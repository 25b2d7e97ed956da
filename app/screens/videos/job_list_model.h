#pragma once

#include "service/job_record.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <vector>

namespace quilvo {

// The jobs of the videos list, in the service's order.
class JobListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { StatusRole = Qt::UserRole + 1, SubtitleRole, DoneRole, InProgressRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<JobRecord>& jobs() const { return m_jobs; }
    const JobRecord& job(int row) const { return m_jobs[size_t(row)]; }
    // Made for every row at the first search, then kept up to date with the rows: a list nobody
    // searches holds none (a hundred thousand long titles would hold tens of megabytes).
    void keepSearchKeys();
    const JobSearchKey& searchKey(int row) const { return m_keys[size_t(row)]; }

    // Takes the new list by changing only what differs: rows are updated, inserted and removed in
    // place (never a reset), matched by job id, so a view keeps its scroll position, selection,
    // hover and focus.
    void replace(std::vector<JobRecord> jobs);

private:
    std::vector<JobRecord> m_jobs;
    std::vector<JobSearchKey> m_keys; // once searched: one per row, made when the row arrives or changes
    bool m_keyed = false;
};

// The jobs whose model title or status code contains the search text (trimmed, any case). A new
// text refilters as one layout change: the view keeps its current row when it still matches, and
// thousands of rows are not taken out one range at a time.
class JobFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit JobFilterModel(JobListModel* source, QObject* parent = nullptr);
    void setSearchText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    JobListModel* m_source;
    QByteArray m_query;
};

} // namespace quilvo
