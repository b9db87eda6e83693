// The command line's options turned into a run of the folder-run code.
#pragma once

#include <functional>
#include <vector>

#include "batch/FolderRun.h"
#include "cli/ConvertOptions.h"

namespace colvarin {

// What the options ask of every file: read through the extension table, then
// scaled, adjusted and converted as the options say.
TFileConversion FileConversionOf(const TConvertOptions& Options);

std::vector<TConvertJob> PlanConvertJobs(const TConvertOptions& Options);

// The jobs of the whole plan that fall to the shard, in the plan's order.
std::vector<TConvertJob> ShardJobs(std::vector<TConvertJob> Plan, const TShard& Shard);

// Whether the job's GIF exists as a file newer than its input, so that
// --skip-existing passes it over.
bool UpToDate(const TConvertJob& Job);

// Runs every planned job, Options.Jobs at a time; Done is called (from any
// thread, one call at a time) after each file. Returns the number of failures.
int RunConvertJobs(std::vector<TConvertJob>& Jobs, const TConvertOptions& Options,
                   const std::function<void(const TConvertJob&, int Finished)>& Done);

}  // namespace colvarin
