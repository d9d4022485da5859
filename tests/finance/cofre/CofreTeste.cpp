/*
 * Helpers for the safe tests, run on the fixture's connection dm.DBConexao. They set the number
 * the next safe will get, open safes through TPostagemCofre, write safe movements and closed
 * registers with bound parameters, and read results back as text rows, counts or the presenter's
 * recorded messages. proximoCofre is meant to run before abrirCofre so that the opened safe gets
 * the chosen CODIGO; the other helpers can be called in any order.
 */
#include "tests/finance/cofre/CofreTeste.h"

#include "platform/db/Query.h"
#include "tests/support/HistoricoCaixa.h"
#include "tests/support/RecordingPresenter.h"

void CofreTeste::proximoCofre(int codigo)
{
    // An identity's restart value means the next or the one before depending on the server's
    // version: rows are drawn until the one before `codigo`, then removed.
    executar(QStringLiteral("ALTER TABLE COFRE ALTER CODIGO RESTART WITH 0"));
    // Each pass inserts one throwaway safe of company 999 and reads back its number; for codigo 3
    // the loop stops once a returned CODIGO reaches 2, whether the server handed out 0 or 1 first.
    for (;;) {
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO COFRE (ID_EMPRESA, STATUS) VALUES (999, 'FECHADO') "
                                             "RETURNING CODIGO"));
        q.execute();
        if (q.field(0).asInteger() >= codigo - 1)
            break;
    }
    // Deleting the drawn rows does not rewind the identity, so the next insert into COFRE gets
    // codigo.
    executar(QStringLiteral("DELETE FROM COFRE WHERE ID_EMPRESA = 999"));
}

int CofreTeste::abrirCofre(const QString& valor, int empresa)
{
    TAberturaCofre d;
    d.ID_EMPRESA = empresa;
    d.ID_USUARIO = 1;
    d.NOME_TERMINAL = terminal;
    // Parsed by Currency::fromText, so callers pass the tests' text form, such as "50" or "12,50".
    d.VALOR = Currency::fromText(valor);
    return TPostagemCofre(dm.DBConexao).Abrir(d);
}

void CofreTeste::movimentoCofre(int cofre, const QString& dc, const QString& valor, const QString& especie,
                                const QString& conferido, int caixa, const QString& tipo)
{
    // Only the exact text "CREDITO" puts valor in VL_CREDITO; any other dc, for instance "DEBITO"
    // with "12,50", leaves VL_CREDITO at 0 and VL_DEBITO at 12,50. An empty tipo binds NULL to
    // TIPO_MOVIMENTO.
    const bool credito = dc == u"CREDITO";
    executar(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DC, ESPECIE, VL_CREDITO,"
                            " VL_DEBITO, CONFERIDO, TIPO_MOVIMENTO, DATA_LANCAMENTO, HISTORICO)"
                            " VALUES (:C, 1, :X, :D, :E, :VC, :VD, :CF, :T, '2025-07-30', 'TESTE')"),
             {{"C", cofre},
              {"X", caixa},
              {"D", dc},
              {"E", especie},
              {"VC", QVariant::fromValue(credito ? Currency::fromText(valor) : Currency(0))},
              {"VD", QVariant::fromValue(credito ? Currency(0) : Currency::fromText(valor))},
              {"CF", conferido},
              {"T", tipo.isEmpty() ? QVariant() : QVariant(tipo)}});
}

QStringList CofreTeste::linhas(const QString& sql)
{
    QStringList r;
    Query q(dm.DBConexao, sql);
    // One entry per row, so a query with no rows yields an empty list; each field is rendered by
    // asString before the join, so a row holding 150 and 29,5 reads "150|29,5".
    for (q.open(); !q.eof(); q.next()) {
        QStringList campos;
        for (int i = 0; i < q.fieldCount(); ++i)
            campos << q.field(i).asString();
        r << campos.join(u'|');
    }
    return r;
}

int CofreTeste::contar(const QString& tabela)
{
    // tabela is appended to the statement text as it stands, so it must be a table name or a table
    // expression.
    return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
}

QStringList CofreTeste::mensagens() const
{
    QStringList r;
    // Only the text of each recorded call is kept, in the order the presenter recorded it.
    for (const RecordingPresenter::Call& c : tela.messages())
        r << c.text;
    return r;
}

void CofreTeste::caixaFechado(int id, const QString& dinheiro, const QString& debito, const QString& credito,
                              const QString& cheque, const QString& prazo)
{
    // prazo has no column on the register row; it exists only as a movement written below.
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA,"
                            " VLR_CAIXA_DINHEIRO, VLR_CAIXA_DEBITO, VLR_CAIXA_CREDITO, VLR_CAIXA_CHEQUE)"
                            " VALUES (:ID, 1, 1, 'CX01', 'FECHADO', '2025-07-30', :DI, :DE, :CR, :CH)"),
             {{"ID", id},
              {"DI", QVariant::fromValue(Currency::fromText(dinheiro))},
              {"DE", QVariant::fromValue(Currency::fromText(debito))},
              {"CR", QVariant::fromValue(Currency::fromText(credito))},
              {"CH", QVariant::fromValue(Currency::fromText(cheque))}});
    // The cash the drawer held at its closing is what its money movements leave: the shift's
    // cash sales, as the counter posts them.
    for (const auto& [especie, valor] : {std::pair{QStringLiteral("DINHEIRO"), dinheiro}, std::pair{QStringLiteral("PRAZO"), prazo}})
        if (Currency::fromText(valor) != Currency(0))
            GravarComCaixaAberto(dm.DBConexao, id, [&] {
                // Runs only for a non-zero dinheiro or prazo, writing one VENDA credit for each
                // with its ESPECIE, inside GravarComCaixaAberto for register id; with dinheiro "0"
                // and prazo "80", only a PRAZO row of 80 is written.
                executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC,"
                                        " VLR_CREDITO, VLR_DEBITO) VALUES (:ID, 1, 'VENDA', :E, 'CREDITO', :V, 0)"),
                         {{"ID", id}, {"E", especie}, {"V", QVariant::fromValue(Currency::fromText(valor))}});
            });
}
