/*
 * Builds the one job table on the first call, as each job family registers its kinds in order.
 */
#include "jobtable.h"

namespace kyt {

const JobTable& jobTable() {
    static const JobTable table = [] {
        JobTable t;
        registerPackageJobs(t);
        registerQueryJobs(t);
        registerDepotJobs(t);
        registerDeployJob(t);
        registerAtJobs(t);
        return t;
    }();
    return table;
}

} // namespace kyt
