// The columns of `zorv measure --details`, in order, as the tests expect them.
#ifndef ZORV_TESTS_TOOL_RESULT_COLUMNS_H
#define ZORV_TESTS_TOOL_RESULT_COLUMNS_H

#include <string>
#include <vector>

namespace zorv_tool_test {

inline const std::vector<std::string> kColumns = {"file",
                                                  "width",
                                                  "height",
                                                  "threshold",
                                                  "coverage",
                                                  "offset_x",
                                                  "offset_y",
                                                  "mean",
                                                  "variance",
                                                  "ring_score",
                                                  "status",
                                                  "low_max",
                                                  "trough",
                                                  "peak_sum",
                                                  "peak_radius",
                                                  "ring_status",
                                                  "saturated_samples",
                                                  "low_saturated",
                                                  "crop_width",
                                                  "crop_height",
                                                  "finger_position",
                                                  "reason"};

}  // namespace zorv_tool_test

#endif  // ZORV_TESTS_TOOL_RESULT_COLUMNS_H
