#pragma once

// What a search dialog ("Pesquisa") searches: the caller's statement and fixed filter, the
// fields it shows and lets the user search by, the order, and the column whose value is the
// code a code edit takes. Every name here comes from the caller's code, never from typing; the
// typed criterion is always a bound parameter.

#include <QList>
#include <QString>

// How a field compares with the typed criterion.
enum class TTipoBusca { tbIgual, tbComecaCom, tbContem, tbSomenteExibir };

struct TCampoPesquisa
{
    TCampoPesquisa() = default;
    TCampoPesquisa(QString ACampo, QString ATitulo, TTipoBusca ATipo = TTipoBusca::tbIgual, bool AMaiusculas = false,
                   QString AFormato = QString(), int ALargura = 0)
        : Campo(std::move(ACampo)), Titulo(std::move(ATitulo)), Tipo(ATipo), Maiusculas(AMaiusculas),
          Formato(std::move(AFormato)), Largura(ALargura)
    {
    }

    // The column (optionally "ALIAS.COLUNA" for the condition; the grid finds it by its name).
    QString Campo;
    // Its caption in the list of fields and the grid's title.
    QString Titulo;
    TTipoBusca Tipo = TTipoBusca::tbIgual;
    // Compare upper case: UPPER(column) with the criterion upper-cased.
    bool Maiusculas = false;
    // Display format of the grid (FormatFloat or FormatDateTime mask), empty for the default.
    QString Formato;
    // Grid column width in pixels, 0 for the default.
    int Largura = 0;
};

struct TConfigPesquisa
{
    // The SELECT. Where it holds "%WHERE%" the conditions go there ("1=1" when there are none);
    // otherwise they are appended after " WHERE ".
    QString Sql;
    // A fixed condition joined with the criterion by AND (optional).
    QString Filtro;
    // The ORDER BY list (optional).
    QString Ordem;
    QList<TCampoPesquisa> Campos;
    // The column whose value is the code; empty: the first field's.
    QString CampoRetorno;
    QString Titulo = QStringLiteral("Pesquisa");
    // The dialog's width in pixels, 0 for the default.
    int Largura = 0;
};
