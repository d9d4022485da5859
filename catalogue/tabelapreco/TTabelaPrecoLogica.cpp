/*
 * Builds and keeps the items of a price table, the TPRECO_REFERENCIAS rows under one CODIGO.
 * GerarTabela reads the company's priced products, works out each price with PrecoTabela while the
 * window keeps answering, then swaps all items in one locked transaction. RecalcularPreco rewrites
 * each item from its product's current price, one UPDATE at a time, and ExcluirTudo deletes the
 * items. FImportando marks a run and turns a second one away, while FParar, set by
 * CancelarProcesso, stops the loops. Each run ends in Encerrar, which reopens the items, updates
 * the header, hands the window back and shows one message.
 */
#include "catalogue/tabelapreco/TTabelaPrecoLogica.h"

#include <vector>

#include <QSet>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

// Gives the table price of one product. A type other than ACRECIMO or DESCONTO, or a percentage
// that is missing or 0 or less, keeps the base. A base of 0 or less gives 0 when generating and
// the base itself when recalculating, and a discount result below 0 is raised to 0. Example: NAO
// with base 25 gives 25; DESCONTO with base -5 gives 0 when generating and -5 when recalculating.
Currency PrecoTabela(const QString& AAjusteTipo, std::optional<Currency> APercentual, Currency ABase,
                     TOperacaoTabela AOperacao)
{
    const bool desconto = AAjusteTipo == u"DESCONTO";
    if (!desconto && AAjusteTipo != u"ACRECIMO")
        return ABase;
    if (ABase <= Currency(0))
        return AOperacao == TOperacaoTabela::Geracao ? Currency(0) : ABase;
    // A forgotten percentage keeps the product's price instead of selling at 0.
    if (!APercentual || *APercentual <= Currency(0))
        return ABase;
    if (!desconto)
        return TUtilitarios::ValorComAcrescimo(ABase, *APercentual);
    const Currency preco = TUtilitarios::ValorComDesconto(ABase, *APercentual);
    return preco < Currency(0) ? Currency(0) : preco;
}

TTabelaPrecoLogica::TTabelaPrecoLogica(Connection& AConexao, EditBuffer& ATabela, EditBuffer& AItens,
                                       ITabelaPrecoJanela& AJanela)
    : FConexao(AConexao), FTabela(ATabela), FItens(AItens), FJanela(AJanela)
{
}

// Returns 0 while the header buffer is neither open nor being edited; every caller treats a code
// below 1 as nothing to work on.
int TTabelaPrecoLogica::CodigoTabela() const
{
    return FTabela.isOpen() || FTabela.isEditing() ? FTabela.field(QStringLiteral("CODIGO")).asInteger() : 0;
}

int TTabelaPrecoLogica::EmpresaTabela() const
{
    return FTabela.isOpen() || FTabela.isEditing() ? FTabela.field(QStringLiteral("EMPRESA")).asInteger() : 0;
}

// A header still being typed is posted first, so a new table has a stored CODIGO before any item
// is written under it.
int TTabelaPrecoLogica::GravarTabela()
{
    if (FTabela.isEditing())
        FTabela.post();
    return CodigoTabela();
}

// Deletes outside any transaction, then reopens the items buffer under the same code so the grid
// shows the empty table.
void TTabelaPrecoLogica::ApagarItens(int ACodigo)
{
    Query apagar(FConexao, QStringLiteral("DELETE FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO"));
    apagar.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    apagar.execute();
    FItens.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    FItens.open();
}

void TTabelaPrecoLogica::CancelarProcesso()
{
    // FImportando drops at once, before the loop notices FParar; Encerrar sets it false again when
    // the run ends.
    FParar = true;
    FImportando = false;
}

void TTabelaPrecoLogica::ExcluirTudo()
{
    if (FImportando)
        return;
    const int codigo = CodigoTabela();
    if (codigo < 1)
        return;
    // Confirmation is asked only when the grid shows items; with an empty grid the delete runs
    // without asking.
    if (!FItens.isEmpty()
        && !TSistemaMensagens::Confirmar(QStringLiteral("Há itens na grade. \r\nEste processo irá excluir tudo. Deseja "
                                                        "continuar?"),
                                         QStringLiteral("Confirmação")))
        return;
    ApagarItens(codigo);
}

void TTabelaPrecoLogica::GerarTabela(bool AGrupoSelecionado, bool ASubgrupoSelecionado)
{
    if (FImportando)
        return;
    // The header is posted before the confirmation, so declining the replacement still leaves a
    // new or edited table saved.
    const int codigo = GravarTabela();
    if (codigo < 1)
        return;
    FParar = false;
    if (!FItens.isEmpty()
        && !TSistemaMensagens::Confirmar(QStringLiteral("Há itens na grade. \r\nEste processo irá excluir tudo e refazer a "
                                                        "grade... Deseja continuar?"),
                                         QStringLiteral("Confirmação")))
        return;

    const QString tipo = FTabela.field(QStringLiteral("AJUSTE_TIPO")).asString();
    const Field valor = FTabela.field(QStringLiteral("AJUSTE_VALOR"));
    // A NULL AJUSTE_VALOR becomes no percentage, which PrecoTabela answers with the base price.
    const std::optional<Currency> percentual = valor.isNull() ? std::nullopt : std::optional(valor.asCurrency());
    // "Selecionar" without a code selects nothing (a NULL never equals).
    // The table's own company's products: a reference repeats across companies, each with its
    // own price.
    QString sql = QStringLiteral("SELECT REFERENCIA, DESCRICAO, PRC_VENDA FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA AND "
                                 "REFERENCIA > ''");
    if (AGrupoSelecionado)
        sql += QStringLiteral(" AND GRUPO = :GRUPO");
    if (ASubgrupoSelecionado)
        sql += QStringLiteral(" AND SUBGRUPO = :SUBGRUPO");
    // Ordering by reference and then by code puts the lowest code first among products sharing a
    // reference, and that is the one the loop below keeps.
    sql += QStringLiteral(" ORDER BY REFERENCIA, CODIGO");
    struct Produto
    {
        QString referencia;
        QString descricao;
        Currency preco;
    };
    std::vector<Produto> produtos;
    QStringList semPreco, repetidas;
    {
        Query q(FConexao, sql);
        q.param(QStringLiteral("EMPRESA")).setInteger(EmpresaTabela());
        if (AGrupoSelecionado) {
            const Field g = FTabela.field(QStringLiteral("GRUPO"));
            g.isNull() ? q.param(QStringLiteral("GRUPO")).setNull() : q.param(QStringLiteral("GRUPO")).setInteger(g.asInteger());
        }
        if (ASubgrupoSelecionado) {
            const Field s = FTabela.field(QStringLiteral("SUBGRUPO"));
            s.isNull() ? q.param(QStringLiteral("SUBGRUPO")).setNull()
                       : q.param(QStringLiteral("SUBGRUPO")).setInteger(s.asInteger());
        }
        q.open();
        // A reference the register gave two products of the company is priced once (the table
        // holds each reference once, UNQ_TPRECO_REFERENCIA), from the first of them by code; the
        // database compares references without their trailing blanks.
        QSet<QString> tomadas;
        // Unpriced products are set aside; the rest are keyed by their reference without trailing
        // blanks. Example: A10 on code 3 and "A10  " on code 8 share the key A10, so code 3 is
        // taken and A10 is listed once in repetidas, however many more repeats follow.
        for (; !q.eof(); q.next()) {
            const QString referencia = q.field(QStringLiteral("REFERENCIA")).asString();
            const Currency preco = q.field(QStringLiteral("PRC_VENDA")).asCurrency();
            // A product without a sale price has no table price: an order would take 0 as one.
            if (preco <= Currency(0)) {
                semPreco.append(referencia);
                continue;
            }
            QString chave = referencia;
            while (!chave.isEmpty() && chave.back() == u' ')
                chave.chop(1);
            if (tomadas.contains(chave)) {
                if (!repetidas.contains(chave))
                    repetidas.append(chave);
                continue;
            }
            tomadas.insert(chave);
            produtos.push_back({referencia, q.field(QStringLiteral("DESCRICAO")).asString(), preco});
        }
        // A reference dropped for having no price is left out of the warning when another product
        // with the same key was taken. Example: A10 unpriced on code 2 and priced on code 5 enters
        // the table from code 5 and is not reported.
        semPreco.removeIf([&](const QString& r) {
            QString chave = r;
            while (!chave.isEmpty() && chave.back() == u' ')
                chave.chop(1);
            return tomadas.contains(chave);
        });
    }

    const int total = static_cast<int>(produtos.size());
    FJanela.Progresso(0, total);
    FImportando = true;
    FJanela.Executando(true);
    QString erro;
    try {
        // The prices first, with the window answering ("Cancelar Processo", the progress) and no
        // transaction open: work done meanwhile in another tab commits on its own, never with
        // this table.
        struct Linha
        {
            const Produto* produto;
            Currency preco;
        };
        std::vector<Linha> linhas;
        linhas.reserve(produtos.size());
        // Each step first lets the window handle events, so a click on Cancelar Processo sets
        // FParar and breaks the loop here. A cancelled generation writes nothing, since the
        // transaction below is skipped. Each Linha points into produtos, which does not change
        // again.
        int feitos = 0;
        for (const Produto& p : produtos) {
            FJanela.ProcessarMensagens();
            if (FParar)
                break;
            linhas.push_back({&p, PrecoTabela(tipo, percentual, p.preco, TOperacaoTabela::Geracao)});
            FJanela.Progresso(++feitos, total);
        }
        // One more pass of events after the last price, so a cancel clicked on the final step
        // still prevents the write.
        if (!FParar)
            FJanela.ProcessarMensagens();
        // The old table or the new one, whole: the items are replaced in one transaction that
        // holds the table's row, with no window event inside it, so a kill or a failure leaves
        // the old one, and a second terminal generating the same table waits and then replaces
        // this one's.
        if (!FParar)
            (void)retryOnConflict(FConexao, [&] {
                TransactionGuard transacao(FConexao);
                Query trava(FConexao, QStringLiteral("SELECT CODIGO FROM TPRECO WHERE CODIGO = :CODIGO WITH LOCK"));
                trava.param(QStringLiteral("CODIGO")).setInteger(codigo);
                trava.open();
                trava.close();
                Checkpoint::reach(QStringLiteral("tabelapreco.travada"));
                Query apagar(FConexao, QStringLiteral("DELETE FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO"));
                apagar.param(QStringLiteral("CODIGO")).setInteger(codigo);
                apagar.execute();
                Query inserir(FConexao, QStringLiteral("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, DESCRICAO, "
                                                       "PRC_VENDA, DTPRECOALTERADO) VALUES (:CODIGO, :REFERENCIA, "
                                                       ":DESCRICAO, :PRC_VENDA, :AGORA)"));
                for (const Linha& l : linhas) {
                    inserir.param(QStringLiteral("CODIGO")).setInteger(codigo);
                    inserir.param(QStringLiteral("REFERENCIA")).setString(l.produto->referencia);
                    inserir.param(QStringLiteral("DESCRICAO")).setString(l.produto->descricao);
                    inserir.param(QStringLiteral("PRC_VENDA")).setCurrency(l.preco);
                    inserir.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
                    inserir.execute();
                    Checkpoint::reach(QStringLiteral("tabelapreco.item"));
                }
                // The revision date is written inside the same transaction, which is why Encerrar
                // rereads the header after a generation instead of editing it.
                Query revisao(FConexao, QStringLiteral("UPDATE TPRECO SET DATAREVISAO = :HOJE WHERE CODIGO = :CODIGO"));
                revisao.param(QStringLiteral("HOJE")).setDate(TDateTime::fromDate(Clock::today()));
                revisao.param(QStringLiteral("CODIGO")).setInteger(codigo);
                revisao.execute();
                Checkpoint::reach(QStringLiteral("tabelapreco.gravar"));
                transacao.commit();
                return true;
            });
    } catch (const std::exception& e) {
        // Any failure, in the price loop or in the transaction, becomes a message for Encerrar,
        // which still runs so the window is given back.
        erro = TClassificacaoErro::Mensagem(e);
    }
    Encerrar(codigo, QStringLiteral("Importação concluida com sucesso"), erro, false);
    // The warnings follow only a run that neither failed nor was cancelled, and come after
    // Encerrar's own message.
    if (erro.isEmpty() && !FParar && !semPreco.isEmpty())
        TSistemaMensagens::Avisar(MensagemSemPreco(semPreco), QStringLiteral("Tabela de Preço"));
    if (erro.isEmpty() && !FParar && !repetidas.isEmpty())
        TSistemaMensagens::Avisar(MensagemReferenciaRepetida(repetidas), QStringLiteral("Tabela de Preço"));
    FParar = false;
}

QString TTabelaPrecoLogica::MensagemReferenciaRepetida(const QStringList& AReferencias)
{
    return QStringLiteral("%1 referência(s) estão em mais de um produto desta empresa e entraram na tabela uma vez, com "
                          "o preço do produto de menor código (corrija a referência no cadastro de produtos e gere a "
                          "tabela de novo): %2")
        .arg(AReferencias.size())
        .arg(AReferencias.join(QStringLiteral(", ")));
}

QString TTabelaPrecoLogica::MensagemSemPreco(const QStringList& AReferencias)
{
    return QStringLiteral("%1 produto(s) sem preço de venda não entraram na tabela (informe o preço no cadastro de "
                          "produtos e gere a tabela de novo): %2")
        .arg(AReferencias.size())
        .arg(AReferencias.join(QStringLiteral(", ")));
}

// Always asks first, even with no items. Item IDs and references are read up front, and each
// item's base is its reference's current sale price in the table's company. Each item is written
// by its own UPDATE with no transaction, so rows already written keep their new price when the run
// is cancelled or fails.
void TTabelaPrecoLogica::RecalcularPreco()
{
    if (FImportando)
        return;
    const int codigo = CodigoTabela();
    if (codigo < 1)
        return;
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja refazer todos os valores?"), QStringLiteral("Confirmação")))
        return;
    FParar = false;
    const QString tipo = FTabela.field(QStringLiteral("AJUSTE_TIPO")).asString();
    const Field valor = FTabela.field(QStringLiteral("AJUSTE_VALOR"));
    const std::optional<Currency> percentual = valor.isNull() ? std::nullopt : std::optional(valor.asCurrency());
    struct Item
    {
        int id = 0;
        QString referencia;
    };
    std::vector<Item> itens;
    const int empresa = EmpresaTabela();
    {
        Query q(FConexao, QStringLiteral("SELECT ID, REFERENCIA FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO ORDER BY ID"));
        q.param(QStringLiteral("CODIGO")).setInteger(codigo);
        q.open();
        for (; !q.eof(); q.next())
            itens.push_back({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("REFERENCIA")).asString()});
    }
    const int total = static_cast<int>(itens.size());
    FJanela.Progresso(0, total);
    if (!FItens.isEmpty())
        FItens.setCurrentRow(0);
    FImportando = true;
    FJanela.Executando(true);
    QString erro;
    QStringList semPreco;
    try {
        Query gravar(FConexao, QStringLiteral("UPDATE TPRECO_REFERENCIAS SET PRC_VENDA = :PRC_VENDA, DTPRECOALTERADO = :AGORA"
                                              " WHERE ID = :ID"));
        int feitos = 0;
        for (const Item& item : itens) {
            FJanela.ProcessarMensagens();
            if (FParar)
                break;
            // 0 when the reference no longer exists: its price stays, and the user is told.
            const Currency base = TUtilitarios::RetornaReferenciaPrecoVenda(empresa, item.referencia);
            // Example: a reference priced 0 in the register keeps its old table price, is listed
            // for the warning and still advances the bar.
            if (base <= Currency(0)) {
                semPreco.append(item.referencia);
                FJanela.Progresso(++feitos, total);
                continue;
            }
            gravar.param(QStringLiteral("PRC_VENDA")).setCurrency(PrecoTabela(tipo, percentual, base, TOperacaoTabela::Recalculo));
            gravar.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
            gravar.param(QStringLiteral("ID")).setInteger(item.id);
            gravar.execute();
            // A second event pass after each write lets a cancel stop the run before the next
            // product's price is looked up.
            FJanela.ProcessarMensagens();
            if (FParar)
                break;
            FJanela.Progresso(++feitos, total);
        }
    } catch (const std::exception& e) {
        erro = TClassificacaoErro::Mensagem(e);
    }
    // With ARevisar true, the revision date is stamped through the header buffer, since no
    // transaction wrote it.
    Encerrar(codigo, QStringLiteral("Importação concluida com sucesso!"), erro, true);
    if (erro.isEmpty() && !FParar && !semPreco.isEmpty())
        TSistemaMensagens::Avisar(MensagemSemPreco(semPreco), QStringLiteral("Tabela de Preço"));
    FParar = false;
}

// FParar is read once, to choose the final message. The items are reopened under the code and any
// pending header edit is dropped. A generation then rereads the header, while a recalculation
// stamps DATAREVISAO only when the current header is that same table. A failure here is reported
// only when the run had none of its own.
void TTabelaPrecoLogica::Encerrar(int ACodigo, const QString& AMensagemSucesso, const QString& AErro, bool ARevisar)
{
    const bool parado = FParar;
    QString erro = AErro;
    FJanela.Progresso(0, 0);
    try {
        FItens.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
        FItens.open();
        if (FTabela.isEditing())
            FTabela.cancel();
        // A generation stamped the revision in its own transaction: the table is read again.
        if (!ARevisar && FTabela.isOpen())
            FTabela.refresh();
        if (ARevisar && FTabela.hasCurrent() && FTabela.field(QStringLiteral("CODIGO")).asInteger() == ACodigo) {
            FTabela.edit();
            FTabela.setValue(QStringLiteral("DATAREVISAO"), Clock::today());
            FTabela.post();
        }
    } catch (const std::exception& e) {
        if (FTabela.isEditing())
            FTabela.cancel();
        if (erro.isEmpty())
            erro = TClassificacaoErro::Mensagem(e);
    }
    // FImportando is cleared before Executando(false), so HabilitarOperacoes, which returns early
    // during a run, recomputes the run buttons.
    FImportando = false;
    FJanela.Executando(false);
    // Only one message is shown: an error wins over a cancel, and a cancel over the success text.
    if (!erro.isEmpty())
        TSistemaMensagens::Erro(QStringLiteral("Erro no processo: ") + erro, QStringLiteral("ERRO"));
    else if (parado)
        TSistemaMensagens::Informar(QStringLiteral("Importação cancela pelo usuário"));
    else
        TSistemaMensagens::Sucesso(AMensagemSucesso);
    FImportando = false;
}
