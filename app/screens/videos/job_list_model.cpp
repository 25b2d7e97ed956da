#include "screens/videos/job_list_model.h"

#include <QHash>

namespace quilvo {

int JobListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a job, which has no children.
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
        return QString(job.title() + QStringLiteral(", ") + job.subtitle());
    case StatusRole:
        return job.status;
    case SubtitleRole:
        return job.subtitle();
    case DoneRole:
        return job.done();
    case InProgressRole:
        return job.inProgress();
    case IdRole:
        return job.id;
    default:
        return {};
    }
}

void JobListModel::keepSearchKeys() {
    // The flag is not cleared again, so from the first search on replace() has to keep the keys in
    // step.
    if (m_keyed)
        return;
    m_keyed = true;
    m_keys.reserve(m_jobs.size());
    for (const JobRecord& job : m_jobs)
        m_keys.push_back(JobSearchKey::of(job));
}

void JobListModel::replace(std::vector<JobRecord> jobs) {
    // How many times each id is still to come in the new list, from the current position on.
    // Counted only from the first row whose id differs: a refresh that changes statuses alone
    // never hashes the ids.
    QHash<QString, int> ahead;
    bool counted = false;
    size_t row = 0;
    size_t i = 0;
    const auto countAhead = [&] {
        if (counted)
            return;
        counted = true;
        ahead.reserve(qsizetype(jobs.size() - i));
        for (size_t k = i; k < jobs.size(); ++k)
            ++ahead[jobs[k].id];
    };

    while (i < jobs.size()) {
        if (row < m_jobs.size() && m_jobs[row].id != jobs[i].id)
            countAhead();
        // Old rows that the rest of the new list does not hold go first, as one range.
        size_t end = row;
        while (end < m_jobs.size() && m_jobs[end].id != jobs[i].id && ahead.value(m_jobs[end].id) == 0)
            ++end;
        if (end > row) {
            beginRemoveRows({}, int(row), int(end) - 1);
            m_jobs.erase(m_jobs.begin() + qsizetype(row), m_jobs.begin() + qsizetype(end));
            if (m_keyed)
                m_keys.erase(m_keys.begin() + qsizetype(row), m_keys.begin() + qsizetype(end));
            endRemoveRows();
        }
        if (row < m_jobs.size() && m_jobs[row].id == jobs[i].id) {
            if (!(m_jobs[row] == jobs[i])) {
                if (m_keyed)
                    m_keys[row] = JobSearchKey::of(jobs[i]);
                m_jobs[row] = std::move(jobs[i]);
                emit dataChanged(index(int(row)), index(int(row)));
            }
            if (counted)
                --ahead[m_jobs[row].id];
            ++row;
            ++i;
            continue;
        }
        countAhead();
        // New rows up to the next one that matches the old row here, inserted as one range.
        size_t last = i;
        while (last < jobs.size() && (row >= m_jobs.size() || jobs[last].id != m_jobs[row].id))
            ++last;
        beginInsertRows({}, int(row), int(row + (last - i)) - 1);
        std::vector<JobSearchKey> keys;
        keys.reserve(m_keyed ? last - i : 0);
        for (size_t k = i; k < last; ++k) {
            --ahead[jobs[k].id];
            if (m_keyed)
                keys.push_back(JobSearchKey::of(jobs[k]));
        }
        // (No keys are kept until someone searches: the empty list has no position `row`.)
        if (m_keyed)
            m_keys.insert(m_keys.begin() + qsizetype(row), std::make_move_iterator(keys.begin()),
                          std::make_move_iterator(keys.end()));
        m_jobs.insert(m_jobs.begin() + qsizetype(row), std::make_move_iterator(jobs.begin() + qsizetype(i)),
                      std::make_move_iterator(jobs.begin() + qsizetype(last)));
        endInsertRows();
        row += last - i;
        i = last;
    }
    if (row < m_jobs.size()) {
        beginRemoveRows({}, int(row), int(m_jobs.size()) - 1);
        m_jobs.erase(m_jobs.begin() + qsizetype(row), m_jobs.end());
        if (m_keyed)
            m_keys.erase(m_keys.begin() + qsizetype(row), m_keys.end());
        endRemoveRows();
    }
}

JobFilterModel::JobFilterModel(JobListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_source(source) {
    setSourceModel(source);
}

void JobFilterModel::setSearchText(const QString& text) {
    const QByteArray query = JobSearchKey::query(text);
    if (query == m_query)
        return;
    // The keys must exist before the query is set, as filterAcceptsRow looks them up with no check
    // of its own.
    if (!query.isEmpty())
        m_source->keepSearchKeys();
    m_query = query;
    invalidate();
}

bool JobFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // An empty query accepts the row without touching the keys, which may not have been made.
    return m_query.isEmpty() || m_source->searchKey(sourceRow).matches(m_query);
}

} // namespace quilvo
