#include "screens/videos/job_list_model.h"

#include <QHash>

namespace quilvo {

int JobListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_jobs.size());
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_jobs.size()))
        return {};
    const JobRecord& job = m_jobs[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return job.title();
    case Qt::AccessibleTextRole:
        return job.title() + QStringLiteral(", ") + job.subtitle();
    case StatusRole:
        return job.status;
    case SubtitleRole:
        return job.subtitle();
    case DoneRole:
        return job.done();
    case InProgressRole:
        return job.inProgress();
    default:
        return {};
    }
}

void JobListModel::replace(std::vector<JobRecord> jobs) {
    // How many times each id is still to come in the new list, from the current position on.
    QHash<QString, int> ahead;
    for (const JobRecord& job : jobs)
        ++ahead[job.id];

    size_t row = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Old rows that the rest of the new list does not hold go first.
        while (row < m_jobs.size() && m_jobs[row].id != jobs[i].id && ahead.value(m_jobs[row].id) == 0) {
            beginRemoveRows({}, int(row), int(row));
            m_jobs.erase(m_jobs.begin() + qsizetype(row));
            endRemoveRows();
        }
        if (row < m_jobs.size() && m_jobs[row].id == jobs[i].id) {
            if (!(m_jobs[row] == jobs[i])) {
                m_jobs[row] = std::move(jobs[i]);
                emit dataChanged(index(int(row)), index(int(row)));
            }
        } else {
            beginInsertRows({}, int(row), int(row));
            m_jobs.insert(m_jobs.begin() + qsizetype(row), std::move(jobs[i]));
            endInsertRows();
        }
        --ahead[m_jobs[row].id];
        ++row;
    }
    if (row < m_jobs.size()) {
        beginRemoveRows({}, int(row), int(m_jobs.size()) - 1);
        m_jobs.erase(m_jobs.begin() + qsizetype(row), m_jobs.end());
        endRemoveRows();
    }
}

JobFilterModel::JobFilterModel(JobListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_source(source) {
    setSourceModel(source);
}

void JobFilterModel::setSearchText(const QString& text) {
    const QString query = text.trimmed().toLower();
    if (query == m_query)
        return;
    m_query = query;
    invalidateFilter();
}

bool JobFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return m_source->job(sourceRow).matches(m_query);
}

} // namespace quilvo
