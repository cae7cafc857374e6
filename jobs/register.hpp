#pragma once
namespace qn {
// The component classes of the jobs.
void register_jobs_classes();
}  // namespace qn
