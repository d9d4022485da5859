#pragma once

// The search dialogs of the fiscal code edits that several windows share: NCM codes (by code or
// description, both "begins with") and CEST codes (by code or CESTDES).

#include "catalogue/pesquisa/TConfigPesquisa.h"

inline TConfigPesquisa PesquisaNCM()
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT * FROM CAD_NCM");
    p.Ordem = QStringLiteral("CODIGO");
    p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("NCM"), TTipoBusca::tbComecaCom},
                {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), TTipoBusca::tbComecaCom, true, QString(), 400}};
    return p;
}

inline TConfigPesquisa PesquisaCEST()
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT * FROM CAD_CEST");
    p.Ordem = QStringLiteral("CODIGO");
    p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("CEST"), TTipoBusca::tbComecaCom},
                {QStringLiteral("CESTDES"), QStringLiteral("Descrição"), TTipoBusca::tbComecaCom, true, QString(), 420}};
    return p;
}
