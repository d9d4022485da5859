#pragma once

// The counter that the sale driver's tests and the sale benchmarks write beside company 1's row
// (which each writes with the columns it needs): terminals with their users and open shifts, and
// the product they sell.

#include <functional>

#include <QString>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace loja_pdv {

inline void executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

} // namespace loja_pdv

// The NCM "22030000", then for i = 1..n terminal "CAIXA-0<i>" of company 1 (fiscal when
// `fiscal(i)`), user 6 + i ("OP<6 + i>", administrator) and shift 100 + i open on that terminal
// with nothing in it.
inline void TerminaisComTurnoAberto(Connection& c, int n, const std::function<bool(int)>& fiscal)
{
    using loja_pdv::executar;
    executar(c, QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA')"));
    for (int i = 1; i <= n; ++i) {
        executar(c, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA, PDVTIPOFISCAL) "
                                   "VALUES (1, 'CAIXA-0%1', '10.0.0.%1', 'SIM', '%2')")
                        .arg(i)
                        .arg(fiscal(i) ? QStringLiteral("FISCAL") : QStringLiteral("NAO FISCAL")));
        executar(c, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (%1, 'OP%1', 'op%1', "
                                   "'ADMIN')")
                        .arg(6 + i));
        executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA) "
                                   "VALUES (%1, 1, %2, 'CAIXA-0%3', 'ABERTO', 0)")
                        .arg(100 + i)
                        .arg(6 + i)
                        .arg(i));
    }
}

// Product 1 "A1" of company 1 (NCM 22030000, barcode 789A1) at `preco` with `estoque` units;
// `tributado` adds the tax columns of the benchmarks' product (ICMS 18%, PIS 1,65%, COFINS 7,6%).
inline void ProdutoA1(Connection& c, const QString& preco, qint64 estoque, bool tributado = false)
{
    using loja_pdv::executar;
    executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO, "
                               "ID_NCM, ATIVO%1) VALUES (1, 1, 'A1', 'PRODUTO A1', %2, %3, '22030000', 'SIM'%4)")
                    .arg(tributado ? QStringLiteral(", ID_CST_ICMS, ALIQ_ICMS, ALIQ_PIS, ALIQ_COFINS, ID_CST_PIS, "
                                                    "ID_CST_COFINS")
                                   : QString(),
                         preco, QString::number(estoque),
                         tributado ? QStringLiteral(", 0, 18, 1.65, 7.6, 1, 1") : QString()));
    executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, '789A1')"));
}
