#pragma once

#include <QStringList>

// What runCompareCommand() returns when the reader of standard output went
// away (`pairsight-compare --print only1 a b | head`): the run has cleaned up,
// and the program should end as a broken pipe ends a tool in a pipeline. The
// number is the status a shell shows for that.
inline constexpr int BrokenPipeStatus = 141;

// pairsight-compare: loads two lists as the program does, compares them and
// writes the result sets as the results window saves them. Returns the exit
// status: 0 done, 1 a file could not be read, decoded or written, 2 a bad
// option or argument, or BrokenPipeStatus.
int runCompareCommand(const QStringList &arguments);
