#pragma once

// Whole-tree fixture of the fiscal document model, for the tests of the model, the XML writer
// and the XML reader. It walks every class through its `Campos` field list:
// - PreencherNFe gives every leaf field a value that no other leaf and no other seed gets (texts,
//   numbers, amounts, dates with a time; hSaiEnt a time of day only) and every enumeration a
//   member other than its initial one, and appends 2 + Semente % 4 items to every list, nested
//   lists included. Filling a document that already holds one appends to its lists.
// - CompararNFe returns the paths of the fields that differ, such as
//   "Det[1].Prod.DI[0].adi[2].nDraw", and "<list>.Count" for lists of different lengths; the
//   items only one side has are compared with a new item. Paths to ignore: a path or the start
//   of one ("Det[0].Imposto.ISel" ignores the whole group); "[*]" stands for any index, and a
//   path written without any index matches every index ("Det.Prod.vUnCom").
// - CaminhosNFe lists every leaf path and every "<list>.Count" of a document; DescreverNFe gives
//   each of them with its value as "<type>:<value>" ("texto:BRASIL", "int:1058", "double:4",
//   "Currency:5.5000", "TDateTime:45000.5", "enum:3" with the ordinal; a count as "int").

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTime>

#include "nfe/model/TNFe.h"

void PreencherNFe(TNFe& Doc, int Semente);
[[nodiscard]] QStringList CompararNFe(const TNFe& A, const TNFe& B, const QStringList& Ignorar = {});
[[nodiscard]] QStringList CaminhosNFe(const TNFe& Doc);
[[nodiscard]] QList<std::pair<QString, QString>> DescreverNFe(const TNFe& Doc);

// The same for one object of the model (an item, a group), with paths relative to it.
template <class T>
void PreencherModelo(T& Objeto, int Semente);
template <class T>
[[nodiscard]] QStringList CompararModelo(const T& A, const T& B, const QStringList& Ignorar = {});
template <class T>
[[nodiscard]] QStringList CaminhosModelo(const T& Objeto);
template <class T>
[[nodiscard]] QList<std::pair<QString, QString>> DescreverModelo(const T& Objeto);

namespace fixture_nfe {

// Calls Campos with a visitor that does nothing: true for groups, items and lists with fields.
struct VisitanteNulo
{
    template <class M, class C>
    void operator()(const char*, M C::*) const
    {
    }
};

template <class T>
concept TemCampos = requires(VisitanteNulo v) { T::Campos(v); };

template <class T>
concept Lista = requires { typename T::ItemType; };

template <class T>
concept Folha = std::is_same_v<T, QString> || std::is_same_v<T, int> || std::is_same_v<T, double>
                || std::is_same_v<T, Currency> || std::is_same_v<T, TDateTime> || std::is_enum_v<T>;

class Preenchedor
{
public:
    explicit Preenchedor(int Semente) : FSemente(Semente) {}

    template <class T>
    void Objeto(T& Obj)
    {
        if constexpr (TemCampos<T>) {
            T::Campos([&](const char* Nome, auto Campo) { Membro(Nome, Obj, Campo); });
        }
        if constexpr (Lista<T>) {
            const int itens = 2 + FSemente % 4;
            for (int i = 0; i < itens; ++i)
                Objeto(Obj.New());
        }
    }

private:
    template <class T, class M, class C>
    void Membro(const char* Nome, T& Obj, M C::*Campo)
    {
        M& valor = Obj.*Campo;
        if constexpr (Folha<M>) {
            if constexpr (std::is_enum_v<M>) {
                static const C novo{};
                valor = Enumeracao(novo.*Campo);
            } else {
                valor = Valor<M>(QLatin1StringView(Nome));
            }
        } else {
            Objeto(valor);
        }
    }

    // Ordinal 0 or 1 by seed, but never the initial member.
    template <class E>
    E Enumeracao(E Inicial) const
    {
        using U = std::underlying_type_t<E>;
        U ordinal = static_cast<U>(FSemente % 2);
        if (static_cast<E>(ordinal) == Inicial)
            ordinal = static_cast<U>(1 - ordinal);
        return static_cast<E>(ordinal);
    }

    template <class M>
    M Valor(QLatin1StringView Nome)
    {
        const int n = ++FContador;
        const int k = FSemente * 100000 + n;
        if constexpr (std::is_same_v<M, QString>)
            return QStringLiteral("S%1N%2").arg(FSemente).arg(n);
        else if constexpr (std::is_same_v<M, int>)
            return k;
        else if constexpr (std::is_same_v<M, double>)
            return k + 0.25;
        else if constexpr (std::is_same_v<M, Currency>)
            return Currency::fromRaw(std::int64_t{k} * Currency::Escala + 2500);
        else {
            const int segundos = (n * 7919) % 86399 + 1;
            const QTime hora = QTime(0, 0).addSecs(segundos);
            if (Nome == QLatin1StringView("hSaiEnt"))
                return TDateTime::fromTime(hora);
            return TDateTime::fromDateTime(QDate(2000, 1, 1).addDays(FSemente * 4000 + n % 4000), hora);
        }
    }

    int FSemente;
    int FContador = 0;
};

class Comparador
{
public:
    // Todos: every leaf and every list count is reported, equal or not.
    Comparador(const QStringList& Ignorar, bool Todos);

    template <class T>
    void Objeto(const T& A, const T& B, const QString& Caminho)
    {
        if constexpr (TemCampos<T>) {
            T::Campos([&](const char* Nome, auto Campo) {
                const QString caminho = Caminho.isEmpty() ? QString::fromLatin1(Nome)
                                                          : Caminho + u'.' + QLatin1StringView(Nome);
                Membro(A.*Campo, B.*Campo, caminho);
            });
        }
        if constexpr (Lista<T>) {
            using Item = typename T::ItemType;
            if (A.Count() != B.Count() || FTodos)
                Anotar(Caminho + QStringLiteral(".Count"), QStringLiteral("int:%1").arg(A.Count()));
            static const Item novo{};
            for (int i = 0; i < std::max(A.Count(), B.Count()); ++i) {
                Objeto(i < A.Count() ? A.Items(i) : novo, i < B.Count() ? B.Items(i) : novo,
                       Caminho + u'[' + QString::number(i) + u']');
            }
        }
    }

    [[nodiscard]] const QStringList& Diferencas() const { return FDiferencas; }
    [[nodiscard]] const QList<std::pair<QString, QString>>& Valores() const { return FValores; }

private:
    template <class M>
    void Membro(const M& A, const M& B, const QString& Caminho)
    {
        if constexpr (Folha<M>) {
            if (FTodos || !(A == B))
                Anotar(Caminho, FTodos ? Texto(A) : QString());
        } else {
            Objeto(A, B, Caminho);
        }
    }

    template <class M>
    static QString Texto(const M& Valor)
    {
        if constexpr (std::is_same_v<M, QString>)
            return QStringLiteral("texto:") + Valor;
        else if constexpr (std::is_same_v<M, int>)
            return QStringLiteral("int:") + QString::number(Valor);
        else if constexpr (std::is_same_v<M, double>)
            return QStringLiteral("double:") + QString::number(Valor, 'g', 17);
        else if constexpr (std::is_same_v<M, Currency>)
            return QStringLiteral("Currency:") + Valor.toXml(4);
        else if constexpr (std::is_same_v<M, TDateTime>)
            return QStringLiteral("TDateTime:") + QString::number(Valor.value(), 'g', 17);
        else
            return QStringLiteral("enum:") + QString::number(static_cast<int>(Valor));
    }

    void Anotar(const QString& Caminho, const QString& Valor);

    QStringList FDiferencas;
    QList<std::pair<QString, QString>> FValores; // Todos mode: each path with A's value
    QStringList FPrefixos;             // paths written without an index, compared index-free
    QList<QRegularExpression> FPadroes; // paths written with indices
    bool FTodos;
};

} // namespace fixture_nfe

template <class T>
void PreencherModelo(T& Objeto, int Semente)
{
    fixture_nfe::Preenchedor(Semente).Objeto(Objeto);
}

template <class T>
QStringList CompararModelo(const T& A, const T& B, const QStringList& Ignorar)
{
    fixture_nfe::Comparador comparador(Ignorar, false);
    comparador.Objeto(A, B, QString());
    return comparador.Diferencas();
}

template <class T>
QList<std::pair<QString, QString>> DescreverModelo(const T& Objeto)
{
    fixture_nfe::Comparador comparador({}, true);
    comparador.Objeto(Objeto, Objeto, QString());
    return comparador.Valores();
}

template <class T>
QStringList CaminhosModelo(const T& Objeto)
{
    fixture_nfe::Comparador comparador({}, true);
    comparador.Objeto(Objeto, Objeto, QString());
    return comparador.Diferencas();
}
