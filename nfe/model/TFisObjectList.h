#pragma once

// The owning list behind every repeating group of the fiscal document (items, payments,
// volumes, instalments...). Items are kept in insertion order, because that order is the order
// in which they are written, read and numbered; the list owns them, so clearing it, deleting
// an item or destroying the list frees them. A reference returned by New stays valid while the
// item is in the list, however many items are appended after it.
//
// Copying a list (copy constructor, copy assignment, Assign) makes an independent deep copy:
// new items copied from the source's, in the same order.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <class T>
class TFisObjectList
{
public:
    using ItemType = T;

    TFisObjectList() = default;
    TFisObjectList(const TFisObjectList& Source) { FItens = Copiar(Source); }
    TFisObjectList(TFisObjectList&&) noexcept = default;
    ~TFisObjectList() = default;

    // Self-assignment changes nothing, so references to the items stay valid. The copies are
    // made before the old items are freed: a failure leaves the list as it was.
    TFisObjectList& operator=(const TFisObjectList& Source)
    {
        if (this != &Source) {
            auto copias = Copiar(Source);
            FItens.swap(copias);
        }
        return *this;
    }

    TFisObjectList& operator=(TFisObjectList&& Source) noexcept
    {
        if (this != &Source)
            FItens = std::move(Source.FItens);
        return *this;
    }

    void Assign(const TFisObjectList& Source) { *this = Source; }

    // Appends one item with the item class's own defaults and returns it.
    T& New()
    {
        FItens.push_back(std::make_unique<T>());
        return *FItens.back();
    }
    T& Add() { return New(); }

    [[nodiscard]] int Count() const { return static_cast<int>(FItens.size()); }

    // 0-based; std::out_of_range outside 0 to Count-1.
    [[nodiscard]] T& GetItem(int Index) { return *FItens[Posicao(Index)]; }
    [[nodiscard]] const T& GetItem(int Index) const { return *FItens[Posicao(Index)]; }
    [[nodiscard]] T& Items(int Index) { return GetItem(Index); }
    [[nodiscard]] const T& Items(int Index) const { return GetItem(Index); }
    [[nodiscard]] T& operator[](int Index) { return GetItem(Index); }
    [[nodiscard]] const T& operator[](int Index) const { return GetItem(Index); }

    // The list takes ownership of Item and frees the item it replaces. Setting the item that
    // already holds the place changes nothing. Checks come first and change nothing when they
    // fail: std::out_of_range for a bad index (the caller keeps Item), std::invalid_argument
    // for a null item or one that this list already holds at another place.
    void SetItem(int Index, T* Item)
    {
        const std::size_t posicao = Posicao(Index);
        if (Item == nullptr)
            throw std::invalid_argument("TFisObjectList::SetItem: item nulo");
        if (FItens[posicao].get() == Item)
            return;
        if (Contem(Item))
            throw std::invalid_argument("TFisObjectList::SetItem: item já pertence à lista");
        FItens[posicao].reset(Item);
    }

    // The same with ownership handed over explicitly; on a failed check Item is freed, unless
    // it is an item that this list holds.
    void SetItem(int Index, std::unique_ptr<T> Item)
    {
        T* item = Item.release();
        try {
            SetItem(Index, item);
        } catch (...) {
            if (!Contem(item))
                delete item;
            throw;
        }
    }

    // Frees the item at Index; the items after it move one place up.
    void Delete(int Index) { FItens.erase(FItens.begin() + static_cast<std::ptrdiff_t>(Posicao(Index))); }

    void Clear() { FItens.clear(); }

private:
    bool Contem(const T* Item) const
    {
        for (const auto& item : FItens) {
            if (item.get() == Item)
                return true;
        }
        return false;
    }

    std::size_t Posicao(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw std::out_of_range("Índice fora dos limites da lista: " + std::to_string(Index) + " (Count "
                                    + std::to_string(Count()) + ")");
        return static_cast<std::size_t>(Index);
    }

    static std::vector<std::unique_ptr<T>> Copiar(const TFisObjectList& Source)
    {
        std::vector<std::unique_ptr<T>> copias;
        copias.reserve(Source.FItens.size());
        for (const auto& item : Source.FItens)
            copias.push_back(std::make_unique<T>(*item));
        return copias;
    }

    std::vector<std::unique_ptr<T>> FItens;
};

// Base of every class of the document model: Assign(Source) is the class's own copy assignment,
// which is the deep copy (groups are held by value, lists copy their items) and is safe when
// Source is the object itself.
template <class T>
struct TFisObjeto
{
    void Assign(const T& Source) { static_cast<T&>(*this) = Source; }
};
