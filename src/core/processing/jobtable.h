// Which function does the work of each job kind. Each family of jobs lives in its own
// file and adds its kinds through one register function listed in jobtable.cpp.
#pragma once

#include "jobtypes.h"

#include <QHash>

#include <functional>

namespace kyt {

class VeskProcessing;

// The work of one job kind: reads its options, runs its commands through the engine
// (which keeps the result code and message) and returns the job's data.
using JobFunction = std::function<JobData(VeskProcessing& engine, const JobOptions& options)>;

class JobTable {
public:
    void add(OpEnum action, JobFunction job) { m_jobs.insert(static_cast<int>(action), std::move(job)); }
    // Null when no job is registered for the kind.
    const JobFunction* find(OpEnum action) const {
        const auto it = m_jobs.constFind(static_cast<int>(action));
        return it == m_jobs.cend() ? nullptr : &it.value();
    }

private:
    QHash<int, JobFunction> m_jobs;
};

// Every job kind known to the engine (built on first use).
const JobTable& jobTable();

// Families of jobs.
void registerPackageJobs(JobTable& table); // packagejobs.cpp: build, install, uninstall, ...
void registerQueryJobs(JobTable& table);   // queryjobs.cpp: depots, clients, products, repository, ...
void registerDepotJobs(JobTable& table);   // depotjobs.cpp: unlock, checksums, updater, reboot, ...
void registerDeployJob(JobTable& table);   // deployjob.cpp: client agent deployment
void registerAtJobs(JobTable& table);      // atjobs.cpp: scheduled jobs in the at queue D

} // namespace kyt
