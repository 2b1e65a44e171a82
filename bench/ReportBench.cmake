# The report benchmark: the shipped member list laid out over 20,000
# synthetic members and written to PDF, with time and peak memory.
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
target_link_libraries(report_bench PRIVATE folva_reports)
