#include "jobtable.h"

namespace kyt {

const JobTable& jobTable() {
    static const JobTable table = [] {
        JobTable t;
        registerPackageJobs(t);
        return t;
    }();
    return table;
}

} // namespace kyt
