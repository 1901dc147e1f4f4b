// The worker processes of a population. Each is a fork of this process that grows the
// cells it is handed one after the other, in process, and sends back each cell's result.
// Cells are handed out in order as workers finish, two ahead, so that no worker waits and
// slow cells do not hold up the rest. A worker that dies takes only the cell it was
// growing with it: that cell is failed with the reason, a new worker takes its place.
#pragma once

#include "population/cell_growth.h"
#include "population/cell_recipe.h"

#include <cstdint>
#include <deque>
#include <string>
#include <sys/types.h>
#include <vector>

namespace arborist {

struct CellWorker {
    pid_t pid = -1;
    int taskFile = -1;             // cell numbers to this worker; closed when none are left
    int resultFile = -1;           // results from it
    std::deque<int64_t> assigned;  // handed to it and not yet reported, in order
    std::string received;          // bytes of results not yet complete
};

struct CellWorkers {
    const CellRecipe* recipe = nullptr;
    std::string folder;
    int64_t seedOfCellZero = 0;  // cell i grows with seed seedOfCellZero + i
    int jobs = 1;
    std::deque<int64_t> waiting;  // cells not yet handed out, in order
    std::vector<CellWorker> workers;
    std::deque<CellResult> ready;
    int stopSignal = 0;  // the stop signal that ended the waiting
};

// Starts min(jobs, cells) workers for the cells.
void startCellWorkers(CellWorkers& pool, const std::vector<int64_t>& cells);

// The next cell's result, in the order cells finish. False once every cell has reported,
// or when a stop signal arrived (pool.stopSignal says which).
bool awaitCellResult(CellWorkers& pool, CellResult& result);

// Ends the workers still running, each by its process id, waits for them, and removes the
// temporaries of the cells they had not finished.
void stopCellWorkers(CellWorkers& pool);

}  // namespace arborist
