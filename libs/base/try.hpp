#pragma once
// QW_TRY(expr): `expr` is a std::expected. When it holds an error, the enclosing function
// returns that error (as std::unexpected, so it converts to the function's own expected
// type); otherwise the expression yields the value (nothing for expected<void>):
//
//     Blocks* list = QW_TRY(container_mut(story, path));
//     QW_TRY(check(path));
#include <expected>
#include <utility>

#define QW_TRY(...)                                                                     \
    ({                                                                                  \
        auto qw_try_result_ = (__VA_ARGS__);                                            \
        if (!qw_try_result_) return std::unexpected(std::move(qw_try_result_).error()); \
        *std::move(qw_try_result_);                                                     \
    })
