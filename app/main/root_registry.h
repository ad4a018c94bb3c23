#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

class QWidget;

// The application-wide state holders, in the fixed order in which the root registers them.
enum class RootHolder {
    posCartManager = 1,
    doublePrintProvider,
    cashRegisterSessionProvider,
    automaticCashRegisterProvider,
    appColorCubit,
    themeModeCubit,
    languageCubit,
    connectivityCubit,
    merchantBloc,
    posOfflineCashSaleCubit,
};

// The holders registered at the root view. Each is made the first time a view asks for it and
// lives as long as the registry (the root view); holders made here are destroyed in the reverse
// order of their making. A holder handed in ready-made (the process-wide colour holder) is only
// lent: the registry never destroys it.
//
// A view finds the registry with RootRegistry::of(this) and asks for a holder by its type:
//     RootRegistry::of(this)->get<LanguageCubit>().changeLanguage("en");
class RootRegistry : public QObject {
    Q_OBJECT
public:
    explicit RootRegistry(QObject* parent = nullptr);
    ~RootRegistry() override;

    // Registers how the holder of slot is made. Slots must come in their fixed order; a slot
    // out of order or a type registered twice throws std::logic_error.
    template<typename T>
    void registerLazy(RootHolder slot, std::function<std::unique_ptr<T>()> create)
    {
        add(slot, std::type_index(typeid(T)), [create = std::move(create)]() -> Made {
            std::unique_ptr<T> made = create();
            T* raw = made.release();
            return {raw, [](void* holder) { delete static_cast<T*>(holder); }};
        });
    }

    // Registers a holder that lives elsewhere.
    template<typename T>
    void registerInstance(RootHolder slot, T& instance)
    {
        add(slot, std::type_index(typeid(T)), [&instance]() -> Made { return {&instance, nullptr}; });
    }

    // The holder of type T, made now if it was not yet; throws std::logic_error when T was
    // never registered.
    template<typename T>
    T& get()
    {
        return *static_cast<T*>(obtain(std::type_index(typeid(T))));
    }

    bool isRegistered(RootHolder slot) const;
    bool isMade(RootHolder slot) const;
    std::vector<RootHolder> registeredSlots() const;

    // The registry of the root view that holds context; when context is in no root view, the
    // most recently made registry still alive (nullptr when there is none).
    static RootRegistry* of(const QWidget* context);

private:
    struct Made {
        void* holder;
        void (*destroy)(void*);
    };
    struct Entry {
        RootHolder slot;
        std::type_index type;
        std::function<Made()> make;
        void* holder = nullptr;
        void (*destroy)(void*) = nullptr;
    };

    void add(RootHolder slot, std::type_index type, std::function<Made()> make);
    void* obtain(std::type_index type);

    std::vector<Entry> m_entries;
    std::vector<size_t> m_madeOrder;
};
