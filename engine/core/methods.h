#pragma once
// Methods callable by name: delayed invokes and animation clip events.
//
//   VS_METHOD(settlement, ShowResultNum)          // in settlement.cpp
//   VS_METHOD_ARG(EnemyBase, Fire, int)            // a method taking one argument
#include <functional>
#include <string>
#include <variant>

namespace eng {

class Component;

// The optional argument an event passes (none, an int, a float or a string).
using MethodArg = std::variant<std::monostate, int, float, std::string>;

class Methods {
public:
    using Caller = std::function<bool(Component*, const MethodArg&)>;
    // Registers a caller for a method name; the caller returns false when the
    // component is not of its type.
    static void add(const std::string& name, Caller caller);
    // Calls every registered method of that name the component has; false if none.
    static bool call(Component* c, const std::string& name, const MethodArg& arg = {});
};

namespace detail {
template <class T>
struct MethodRegistrar {
    MethodRegistrar(const char* name, void (T::*fn)()) {
        Methods::add(name, [fn](Component* c, const MethodArg&) {
            if (auto* t = dynamic_cast<T*>(c)) {
                (t->*fn)();
                return true;
            }
            return false;
        });
    }
    template <class A>
    MethodRegistrar(const char* name, void (T::*fn)(A)) {
        Methods::add(name, [fn](Component* c, const MethodArg& arg) {
            auto* t = dynamic_cast<T*>(c);
            if (!t) return false;
            using D = std::decay_t<A>;
            if (const D* v = std::get_if<D>(&arg)) {
                (t->*fn)(*v);
            } else if constexpr (std::is_arithmetic_v<D>) {
                if (auto* i = std::get_if<int>(&arg)) (t->*fn)(static_cast<D>(*i));
                else if (auto* f = std::get_if<float>(&arg)) (t->*fn)(static_cast<D>(*f));
                else (t->*fn)(D{});
            } else {
                (t->*fn)(D{});
            }
            return true;
        });
    }
};
}  // namespace detail

}  // namespace eng

#define VS_METHOD_CAT2(a, b) a##b
#define VS_METHOD_CAT(a, b) VS_METHOD_CAT2(a, b)
#define VS_METHOD(T, M) \
    static ::eng::detail::MethodRegistrar<T> VS_METHOD_CAT(vsMethod_##M##_, __LINE__)(#M, &T::M)
