#include "fiscal/entrada/TBaixaEntradaNFe.h"

#include <exception>
#include <optional>

#include "catalogue/estoque/TEstoqueController.h"
#include "core/TClassificacaoErro.h"
#include "core/compras/TTotalNotaCompras.h"
#include "core/TUtilitarios.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

using TCabecalho = TBaixaEntradaNFe::TCabecalho;

namespace {

const QString kTituloErro = QStringLiteral("ERRO");


std::optional<TCabecalho> lerCabecalho(Connection& c, int compra)
{
    Query q(c, QStringLiteral("SELECT FORNECEDOR, NOTAFISCAL, SERIE, ORIGEM, CHAVE_NFE, COALESCE(CANCELADA_FORNECEDOR, "
                              "'NAO') AS CANCELADA, ATUALIZADO FROM COMPRAS WHERE CODIGO = :C"));
    q.param(QStringLiteral("C")).setInteger(compra);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return TCabecalho{q.field(QStringLiteral("FORNECEDOR")).asInteger(), q.field(QStringLiteral("NOTAFISCAL")).asString(),
                      q.field(QStringLiteral("SERIE")).asString(), q.field(QStringLiteral("ORIGEM")).asString(),
                      q.field(QStringLiteral("CHAVE_NFE")).asString().trimmed(),
                      q.field(QStringLiteral("CANCELADA")).asString() == u"SIM",
                      q.field(QStringLiteral("ATUALIZADO")).asString() == u"SIM"};
}

// The entries of the purchase's last posting that no reversal took out yet: the posting's
// movements written after the purchase's last reversal (posting and reversal alternate under the
// purchase's lock).
const QString kSqlEntradasDaBaixa = QStringLiteral(
    "SELECT M.PRODUTO_CODIGO AS IDPRODUTO, M.QUANTIDADE AS QTD_SALDO, M.VALOR_UNITARIO, M.LOTE, M.DATA_VALIDADE AS "
    "VALIDADE, P.DESCRICAO, P.REFERENCIA FROM MOV_ESTOQUE M LEFT JOIN CAD_PRODUTOS P ON P.CODIGO = M.PRODUTO_CODIGO "
    "WHERE M.REFERENCIA_ID = :ID_ENTRADA AND M.DOCUMENTO = :FECHA AND M.TIPO_MOVIMENTO = 'E' AND M.ID > "
    "COALESCE((SELECT MAX(X.ID) FROM MOV_ESTOQUE X WHERE X.REFERENCIA_ID = :ID_ENTRADA AND X.DOCUMENTO = :ESTORNO), 0) "
    "ORDER BY M.ID");

TAvisoEntrada jaBaixada(const TCabecalho& c)
{
    return {QStringLiteral("Nota Fiscal de Nº: ") + c.NOTAFISCAL + QStringLiteral(" já foi importada e baixada."),
            QStringLiteral("Nota Fiscal")};
}

TAvisoEntrada naoBaixada(const TCabecalho& c)
{
    return {QStringLiteral("Nota Fiscal ") + c.NOTAFISCAL + QStringLiteral(" não foi baixada.") + QStringLiteral("\r\n")
                + QStringLiteral("Não é possivel fazer estorno."),
            QString()};
}

// The refusal of the action for a purchase posted or not.
std::optional<TAvisoEntrada> recusa(const TCabecalho& c, TAcaoEntrada acao, bool baixada)
{
    switch (acao) {
    case TAcaoEntrada::Gravar:
    case TAcaoEntrada::Baixar:
        if (baixada)
            return jaBaixada(c);
        if (c.Cancelada)
            return TAvisoEntrada{TBaixaEntradaNFe::MensagemCancelada(c.NOTAFISCAL, c.CHAVE_NFE, false),
                                 QStringLiteral("NF-e cancelada")};
        break;
    case TAcaoEntrada::Estornar:
        if (!baixada)
            return naoBaixada(c);
        break;
    case TAcaoEntrada::Excluir:
        if (baixada)
            return TAvisoEntrada{QStringLiteral("Nota Fiscal de Nº: ") + c.NOTAFISCAL
                                     + QStringLiteral(" já foi importada e baixada.") + QStringLiteral("\r")
                                     + QStringLiteral("Não e possível Excluir este Registro."),
                                 QStringLiteral("Excluir Registro")};
        break;
    }
    return std::nullopt;
}

} // namespace

TBaixaEntradaNFe::TBaixaEntradaNFe(Connection& aConexao, int aUsuario, QString aNomeUsuario)
    : FConexao(aConexao), FUsuario(aUsuario), FNomeUsuario(std::move(aNomeUsuario))
{
}

QString TBaixaEntradaNFe::MesmaNota()
{
    // Older versions stored the number with leading zeros and the series empty for 0: ":N" and
    // ":S" are the invoice's number and series as integers written out.
    return QStringLiteral("TRIM(LEADING '0' FROM TRIM(NOTAFISCAL)) = :N AND "
                          "COALESCE(NULLIF(TRIM(LEADING '0' FROM TRIM(SERIE)), ''), '0') = :S");
}

bool TBaixaEntradaNFe::NotaJaBaixada(int aFornecedor, int aNota, int aSerie)
{
    try {
        Query q(FConexao, QStringLiteral("SELECT COUNT(*) AS QTDE FROM COMPRAS WHERE FORNECEDOR = :F AND ATUALIZADO = 'SIM' "
                                         "AND ") + MesmaNota());
        q.param(QStringLiteral("F")).setInteger(aFornecedor);
        q.param(QStringLiteral("N")).setString(QString::number(aNota));
        q.param(QStringLiteral("S")).setString(QString::number(aSerie));
        q.open();
        return q.field(QStringLiteral("QTDE")).asInteger() > 0;
    } catch (const std::exception& e) {
        throw InvalidOperationError(TUtilitarios::TratarErroSQL(QStringLiteral("SQLCheckBaixaNFe"), e));
    }
}

bool TBaixaEntradaNFe::CompraBaixada(int aCompra)
{
    const std::optional<TCabecalho> c = lerCabecalho(FConexao, aCompra);
    return c && c->Baixada;
}

bool TBaixaEntradaNFe::BaixadaPara(const TCabecalho& aCabecalho, TAcaoEntrada aAcao)
{
    // The purchase's own mark; a reversal asks only that (as under the lock), every other action
    // also another posted row of the same invoice (one invoice imported twice).
    if (aCabecalho.Baixada || aAcao == TAcaoEntrada::Estornar)
        return aCabecalho.Baixada;
    return NotaJaBaixada(aCabecalho.FORNECEDOR, aCabecalho.NOTAFISCAL.toInt(), aCabecalho.SERIE.toInt());
}

std::optional<TAvisoEntrada> TBaixaEntradaNFe::Recusa(int aCompra, TAcaoEntrada aAcao)
{
    const std::optional<TCabecalho> c = lerCabecalho(FConexao, aCompra);
    if (!c)
        return std::nullopt;
    return recusa(*c, aAcao, BaixadaPara(*c, aAcao));
}

QString TBaixaEntradaNFe::DocumentoMovimento(const QString& aAcao, int aCompra)
{
    const QString acao = aAcao.toUpper();
    if (acao == u"FECHAMENTO")
        return Format(u"ENTRADA-FECHA-%d", {aCompra});
    if (acao == u"ESTORNO")
        return Format(u"ENTRADA-ESTORNO-%d", {aCompra});
    return Format(u"ENTRADA-%s-%d", {aAcao, aCompra});
}

Currency TBaixaEntradaNFe::CustoUnitario(Currency aVlUnitario, Currency aFracao)
{
    if (aFracao > Currency(0))
        return Currency::multiplicarDividirABNT(aVlUnitario, Currency(1), aFracao, 4);
    return aVlUnitario;
}

std::optional<bool> TBaixaEntradaNFe::TravarCompra(Connection& aConexao, int aCompra)
{
    Query q(aConexao, QStringLiteral("SELECT ATUALIZADO FROM COMPRAS WHERE CODIGO = :C WITH LOCK"));
    q.param(QStringLiteral("C")).setInteger(aCompra);
    TOrdemTravas::Nomeando(QStringLiteral("a compra %1").arg(aCompra), [&] { q.open(); });
    if (q.isEmpty())
        return std::nullopt;
    return q.field(QStringLiteral("ATUALIZADO")).asString() == u"SIM";
}

std::optional<TAvisoEntrada> TBaixaEntradaNFe::ItemNaoVinculado(int aCompra)
{
    // An item is matched to the register of the purchase's own company: a link to another
    // company's product (left from before links were kept to the company) is no match, and its
    // stock is not this purchase's to raise.
    Query q(FConexao, QStringLiteral("SELECT FIRST 1 I.PRODUTO, I.DESCRICAO FROM COMPRAS_ITENS I WHERE I.CODIGO = :C AND "
                                     "(COALESCE(I.ASSOCIAR_AUTO, 'NAO') <> 'SIM' OR NOT EXISTS (SELECT 1 FROM COMPRAS C "
                                     "JOIN CAD_PRODUTOS P ON P.EMPRESA = C.EMPRESA WHERE C.CODIGO = I.CODIGO AND "
                                     "P.CODIGO = I.IDPRODUTO)) ORDER BY I.ID"));
    q.param(QStringLiteral("C")).setInteger(aCompra);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return TAvisoEntrada{QStringLiteral("Este Produto não esta Vinculado ao seu cadastro!\rCodigo: ")
                             + q.field(QStringLiteral("PRODUTO")).asString() + QStringLiteral("\r")
                             + QStringLiteral("Produto: ") + q.field(QStringLiteral("DESCRICAO")).asString(),
                         QStringLiteral("Cadastro de Produto")};
}

std::optional<TCabecalho> TBaixaEntradaNFe::Liberada(int aCompra, TAcaoEntrada aAcao, QList<TAvisoEntrada>& aAvisos)
{
    const std::optional<TCabecalho> c = lerCabecalho(FConexao, aCompra);
    if (!c)
        return std::nullopt;
    if (auto a = recusa(*c, aAcao, BaixadaPara(*c, aAcao))) {
        aAvisos.append(*a);
        return std::nullopt;
    }
    return c;
}

bool TBaixaEntradaNFe::TravadaLiberada(int aCompra, const TCabecalho& aCabecalho, TAcaoEntrada aAcao,
                                       QList<TAvisoEntrada>& aAvisos)
{
    // The purchase's row and every other row of the same invoice (one invoice imported twice),
    // by ascending code as every terminal takes them: two terminals posting the two rows of one
    // invoice at once meet here, and the second finds the invoice posted.
    Query q(FConexao, QStringLiteral("SELECT CODIGO, ATUALIZADO FROM COMPRAS WHERE CODIGO = :C OR (FORNECEDOR = :F AND ") +
                          MesmaNota() + QStringLiteral(") ORDER BY CODIGO WITH LOCK"));
    q.param(QStringLiteral("C")).setInteger(aCompra);
    q.param(QStringLiteral("F")).setInteger(aCabecalho.FORNECEDOR);
    q.param(QStringLiteral("N")).setString(QString::number(aCabecalho.NOTAFISCAL.toInt()));
    q.param(QStringLiteral("S")).setString(QString::number(aCabecalho.SERIE.toInt()));
    bool achada = false;
    bool propria = false;
    bool outra = false;
    TOrdemTravas::Nomeando(QStringLiteral("a compra %1").arg(aCompra), [&] {
        for (q.open(); !q.eof(); q.next()) {
            const bool baixada = q.field(QStringLiteral("ATUALIZADO")).asString() == u"SIM";
            if (q.field(QStringLiteral("CODIGO")).asInteger() == aCompra) {
                achada = true;
                propria = baixada;
            } else {
                outra = outra || baixada;
            }
        }
    });
    q.close();
    if (!achada)
        return false;
    // Read again under the lock: a cancellation received meanwhile on another terminal counts.
    const std::optional<TCabecalho> agora = lerCabecalho(FConexao, aCompra);
    if (!agora)
        return false;
    // A reversal asks only this row; every other action, as before the lock, the invoice.
    const bool baixada = aAcao == TAcaoEntrada::Estornar ? propria : (propria || outra);
    if (auto a = recusa(*agora, aAcao, baixada)) {
        aAvisos.append(*a);
        return false;
    }
    return true;
}

Currency TBaixaEntradaNFe::QuantidadeEntrada(Currency aQuantidade, Currency aFracao)
{
    return aFracao > Currency(0) ? aQuantidade * aFracao : aQuantidade;
}

void TBaixaEntradaNFe::CalcularSaldos(int aCompra)
{
    struct TItem
    {
        int ID;
        Currency saldo;
    };
    QList<TItem> itens;
    Query q(FConexao, QStringLiteral("SELECT I.ID, I.QUANTIDADE, I.QTDE_FRACIONADO FROM COMPRAS_ITENS I WHERE "
                                     "I.CODIGO = :C ORDER BY I.ID"));
    q.param(QStringLiteral("C")).setInteger(aCompra);
    for (q.open(); !q.eof(); q.next())
        itens.append({q.field(QStringLiteral("ID")).asInteger(),
                      QuantidadeEntrada(q.field(QStringLiteral("QUANTIDADE")).asCurrency(),
                                        q.field(QStringLiteral("QTDE_FRACIONADO")).asCurrency())});
    q.close();
    Query saldo(FConexao, QStringLiteral("UPDATE COMPRAS_ITENS SET QTD_SALDO = :S WHERE ID = :ID AND QTD_SALDO IS "
                                         "DISTINCT FROM :S"));
    for (const TItem& i : itens) {
        saldo.param(QStringLiteral("S")).setCurrency(i.saldo);
        saldo.param(QStringLiteral("ID")).setInteger(i.ID);
        saldo.execute();
    }
}

QString TBaixaEntradaNFe::MensagemCancelada(const QString& aNota, const QString& aChave, bool aBaixada)
{
    const QString nota = QStringLiteral("A NF-e %1%2 foi cancelada pelo fornecedor")
                             .arg(aNota, aChave.isEmpty() ? QString() : QStringLiteral(" (chave %1)").arg(aChave));
    const QString manter = QStringLiteral(" Se a loja pagou o fornecedor mesmo assim, mantenha as contas a pagar da "
                                          "compra com \"%1\".")
                               .arg(QString::fromUtf8(TeclaManterParcelas));
    if (aBaixada)
        return nota + QStringLiteral(", mas a compra já foi baixada no estoque: estorne-a com \"Estornar\" e depois "
                                     "exclua-a com \"Excluir\" (Compra - Nota de Entrada, \"Procurar\" a compra).")
               + manter;
    return nota + QStringLiteral(": a compra não é baixada no estoque. Exclua-a com \"Excluir\".") + manter;
}

TResultadoBaixa TBaixaEntradaNFe::ManterParcelas(int aCompra)
{
    TResultadoBaixa r;
    const QString titulo = QString::fromUtf8(TeclaManterParcelas);
    try {
        TransactionGuard t(FConexao);
        // The purchase first, then its payables by ascending code (the one order of locks): a
        // deletion or a settlement on another terminal is either committed before or waits.
        if (!TravarCompra(FConexao, aCompra)) {
            r.Avisos.append({QStringLiteral("A compra %1 foi excluída: nada foi mantido.").arg(aCompra), titulo});
            return r;
        }
        const std::optional<TCabecalho> c = lerCabecalho(FConexao, aCompra);
        if (!c || !c->Cancelada) {
            r.Avisos.append({QStringLiteral("A NF-e %1 não foi cancelada pelo fornecedor: as suas contas a pagar já "
                                            "são baixadas em Contas a Pagar.")
                                 .arg(c ? c->NOTAFISCAL : QString()),
                             titulo});
            return r;
        }
        // The marked ones, and the open ones an older version left neither marked nor kept
        // (TTotalNotaCompras::ParcelasReabertas).
        Query q(FConexao, QStringLiteral("SELECT CODIGO, DOCUMENTO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND "
                                         "(CANCELADA_FORNECEDOR = 'SIM' OR (COALESCE(QUITADO, 'NAO') <> 'SIM' AND "
                                         "MANTIDA_FORNECEDOR IS DISTINCT FROM 'SIM')) ORDER BY CODIGO WITH LOCK"));
        q.param(QStringLiteral("C")).setInteger(aCompra);
        QList<int> codigos;
        QStringList documentos;
        TOrdemTravas::Nomeando(QStringLiteral("uma parcela a pagar da compra %1").arg(aCompra), [&] {
            for (q.open(); !q.eof(); q.next()) {
                codigos.append(q.field(0).asInteger());
                documentos.append(q.field(1).asString().trimmed());
            }
        });
        q.close();
        if (codigos.isEmpty()) {
            r.Avisos.append({QStringLiteral("Nenhuma conta a pagar da NF-e %1 está retida: não há o que manter.")
                                 .arg(c->NOTAFISCAL),
                             titulo});
            return r;
        }
        Query u(FConexao, QStringLiteral("UPDATE FIN_CTAPAGAR SET CANCELADA_FORNECEDOR = 'NAO', MANTIDA_FORNECEDOR = 'SIM' WHERE CODIGO = :C"));
        for (const int codigo : codigos) {
            u.param(QStringLiteral("C")).setInteger(codigo);
            u.execute();
        }
        t.commit();
        r.Ok = true;
        r.Avisos.append({MensagemParcelasMantidas(c->NOTAFISCAL, documentos), titulo});
    } catch (const std::exception& e) {
        r.Avisos.append({QStringLiteral("Erro ao manter as contas a pagar: ") + TClassificacaoErro::Mensagem(e), kTituloErro});
    }
    return r;
}

TResultadoBaixa TBaixaEntradaNFe::ExcluirFretesDobrados(int aCompra)
{
    TResultadoBaixa r;
    const QString titulo = QString::fromUtf8(TTotalNotaCompras::TeclaExcluirFreteDobrado);
    try {
        TransactionGuard t(FConexao);
        // The purchase first, then its freight payables by ascending code (the order of locks):
        // a settlement on another terminal is either committed before, and the payable is no
        // longer doubled, or waits and finds it gone.
        if (!TravarCompra(FConexao, aCompra)) {
            r.Avisos.append({QStringLiteral("A compra %1 foi excluída: nada foi excluído.").arg(aCompra), titulo});
            return r;
        }
        Query q(FConexao, QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND TRIM(ORIGEM) = 'FRETE' "
                                         "ORDER BY CODIGO WITH LOCK"));
        q.param(QStringLiteral("C")).setInteger(aCompra);
        QList<int> codigos;
        TOrdemTravas::Nomeando(QStringLiteral("uma conta a pagar de frete da compra %1").arg(aCompra), [&] {
            for (q.open(); !q.eof(); q.next())
                codigos.append(q.field(0).asInteger());
        });
        q.close();
        QList<TFreteDobrado> dobrados;
        for (const int codigo : codigos)
            dobrados.append(TTotalNotaCompras::FretesDobrados(FConexao, codigo));
        if (dobrados.isEmpty()) {
            r.Avisos.append({QStringLiteral("Esta compra não tem conta a pagar de frete lançada em dobro: nada foi "
                                            "excluído."),
                             titulo});
            return r;
        }
        Query d(FConexao, QStringLiteral("DELETE FROM FIN_CTAPAGAR WHERE CODIGO = :C"));
        QStringList documentos;
        for (const TFreteDobrado& f : std::as_const(dobrados)) {
            d.param(QStringLiteral("C")).setInteger(f.CODIGO);
            d.execute();
            documentos.append(f.DOCUMENTO);
        }
        t.commit();
        r.Ok = true;
        r.Avisos.append({QStringLiteral("Contas a pagar de frete em dobro excluídas: %1. Nenhum dinheiro foi movido.")
                             .arg(documentos.join(QStringLiteral(", "))),
                         titulo});
    } catch (const std::exception& e) {
        r.Avisos.append({QStringLiteral("Erro ao excluir o frete em dobro: ") + TClassificacaoErro::Mensagem(e), kTituloErro});
    }
    return r;
}

QString TBaixaEntradaNFe::MensagemParcelasMantidas(const QString& aNota, const QStringList& aDocumentos)
{
    return QStringLiteral("As contas a pagar %1 da NF-e %2 foram mantidas: baixe-as em Contas a Pagar. A compra "
                          "continua cancelada e não é baixada no estoque.")
        .arg(aDocumentos.join(QStringLiteral(", ")), aNota);
}

TResultadoBaixa TBaixaEntradaNFe::Gravar(int aCompra)
{
    TResultadoBaixa r;
    try {
        const std::optional<TCabecalho> c = Liberada(aCompra, TAcaoEntrada::Gravar, r.Avisos);
        if (!c)
            return r;
        TransactionGuard t(FConexao);
        if (!TravadaLiberada(aCompra, *c, TAcaoEntrada::Gravar, r.Avisos))
            return r;
        if (const auto a = ItemNaoVinculado(aCompra)) {
            r.Avisos.append(*a);
            return r;
        }
        if (c->ORIGEM == u"MANUAL") {
            Query total(FConexao, QStringLiteral("UPDATE COMPRAS SET TOTAL_NF = (SELECT COALESCE(SUM(VL_TOTAL), 0) FROM "
                                                 "COMPRAS_ITENS WHERE CODIGO = :C) WHERE CODIGO = :C"));
            total.param(QStringLiteral("C")).setInteger(aCompra);
            total.execute();
        }
        CalcularSaldos(aCompra);
        t.commit();
        r.Ok = true;
    } catch (const std::exception& e) {
        r.Avisos.append({QStringLiteral("Erro ao gravar compra: ") + TClassificacaoErro::Mensagem(e), kTituloErro});
    }
    return r;
}

bool TBaixaEntradaNFe::MovimentarEstoqueEntrada(int aCompra, const QString& aAcao, const QString& aDescricao,
                                                QList<TAvisoEntrada>& aAvisos)
{
    try {
        const bool entrada = aAcao.toUpper() == u"FECHAMENTO";
        // A posting enters the items as they are now (every one of them matched, checked under
        // the purchase's lock); a reversal takes out what the posting entered, read from its
        // movements, never from the links as they are now.
        Query q(FConexao, entrada ? QString::fromLatin1(SqlItensEstoque) : kSqlEntradasDaBaixa);
        q.param(QStringLiteral("ID_ENTRADA")).setInteger(aCompra);
        if (!entrada) {
            q.param(QStringLiteral("FECHA")).setString(DocumentoMovimento(QStringLiteral("FECHAMENTO"), aCompra));
            q.param(QStringLiteral("ESTORNO")).setString(DocumentoMovimento(QStringLiteral("ESTORNO"), aCompra));
        }
        q.open();
        if (q.isEmpty()) {
            aAvisos.append({entrada ? QStringLiteral("Nenhum item encontrado na entrada!")
                                    : QString::fromUtf8(MsgSemEntradas),
                            QStringLiteral("ATENÇÃO")});
            return false;
        }
        struct TLinha
        {
            int produto;
            Currency quantidade, valor;
            QString descricao, referencia, lote;
            TDateTime validade;
        };
        QList<TLinha> linhas;
        for (; !q.eof(); q.next()) {
            const Field validade = q.field(QStringLiteral("VALIDADE"));
            linhas.append({q.field(QStringLiteral("IDPRODUTO")).asInteger(), q.field(QStringLiteral("QTD_SALDO")).asCurrency(),
                           entrada ? CustoUnitario(q.field(QStringLiteral("VL_UNITARIO")).asCurrency(),
                                                   q.field(QStringLiteral("QTDE_FRACIONADO")).asCurrency())
                                   : q.field(QStringLiteral("VALOR_UNITARIO")).asCurrency(),
                           // The product's description and reference close the row (the item has
                           // a DESCRICAO of its own).
                           q.field(q.fieldCount() - 2).asString(), q.field(q.fieldCount() - 1).asString(),
                           q.field(QStringLiteral("LOTE")).asString(),
                           validade.isNull() ? TDateTime() : validade.asDateTime()});
        }
        q.close();
        // Every product locked first, by ascending code (the one order of locks): a purchase
        // and a sale's cancellation sharing products never wait on each other crosswise.
        QList<int> produtos;
        for (const TLinha& l : linhas)
            produtos.append(l.produto);
        TOrdemTravas::TravarProdutos(FConexao, nullptr, produtos);
        const QString documento = DocumentoMovimento(aAcao, aCompra);
        TEstoqueController estoque(FConexao);
        int feitos = 0;
        for (const TLinha& l : linhas) {
            if (Progresso)
                Progresso(feitos, static_cast<int>(linhas.size()));
            if (l.quantidade <= Currency(0))
                continue;
            TMovimentacaoEstoque m;
            m.ProdutoID = l.produto;
            m.Quantidade = l.quantidade;
            m.ValorUnitario = l.valor;
            m.Documento = documento;
            m.NumeroDocumento = QString::number(aCompra);
            m.UsuarioID = FUsuario;
            m.ReferenciaID = aCompra;
            m.OrigemMovimento = TOrigemMovimento::omCompra;
            m.Lote = l.lote;
            m.DataValidade = l.validade;
            if (entrada) {
                m.TipoMovimento = TTipoMovimento::tmEntrada;
                m.SubtipoMovimento = TSubtipoMovimento::stCompra;
                m.Observacao = Format(u"Entrada NFe - %s - Produto: %s (%s) - Qtd: %.4f - Valor: %.4f - Usuario: %s",
                                      {aDescricao, l.descricao, l.referencia, l.quantidade, l.valor, FNomeUsuario});
            } else {
                m.TipoMovimento = TTipoMovimento::tmSaida;
                m.SubtipoMovimento = TSubtipoMovimento::stDevolucao;
                m.Observacao = Format(u"Estorno Entrada NFe - %s - Produto: %s (%s) - Qtd: %.4f - Usuario: %s",
                                      {aDescricao, l.descricao, l.referencia, l.quantidade, FNomeUsuario});
            }
            estoque.MovimentarEstoque(m);
            ++feitos;
            Checkpoint::reach(QStringLiteral("entrada.baixa.item"));
        }
        if (Progresso)
            Progresso(static_cast<int>(linhas.size()), static_cast<int>(linhas.size()));
        return true;
    } catch (const std::exception& e) {
        aAvisos.append({Format(u"Erro ao atualizar estoque de entrada: %s", {TClassificacaoErro::Mensagem(e)}), kTituloErro});
        return false;
    }
}

void TBaixaEntradaNFe::MovimentarTravada(int aCompra, const TCabecalho& aCabecalho, bool aBaixar, TResultadoBaixa& r)
{
    const TAcaoEntrada acao = aBaixar ? TAcaoEntrada::Baixar : TAcaoEntrada::Estornar;
    TransactionGuard t(FConexao);
    // The purchase row is this terminal's until the commit: a second terminal posting it
    // waits here and then finds it posted.
    if (!TravadaLiberada(aCompra, aCabecalho, acao, r.Avisos))
        return;
    // Every item as it stands under the lock: one unlinked meanwhile on another terminal
    // refuses the posting, never leaves it out.
    if (aBaixar) {
        if (const auto a = ItemNaoVinculado(aCompra)) {
            r.Avisos.append(*a);
            return;
        }
        // What each item enters comes from the item as it is now (its product, quantity and
        // fraction, changed on any terminal since "Gravar"), under this lock.
        CalcularSaldos(aCompra);
        Checkpoint::reach(QStringLiteral("entrada.baixa.saldos"));
    }
    const bool movido = aBaixar ? MovimentarEstoqueEntrada(aCompra, QStringLiteral("FECHAMENTO"),
                                                            QStringLiteral("Entrada de mercadoria"), r.Avisos)
                                : MovimentarEstoqueEntrada(aCompra, QStringLiteral("ESTORNO"),
                                                            QStringLiteral("Estorno entrada de mercadoria"), r.Avisos);
    if (!movido) {
        // Nothing of this posting stays: the guard rolls the movements back.
        r.Avisos.append({QStringLiteral("Erro ao atualizar estoque. Operação cancelada."), kTituloErro});
        return;
    }
    Query sp(FConexao, QStringLiteral("EXECUTE PROCEDURE SPCOMPRA_ESTOQUE(:NCOMPRA, :ACAO)"));
    sp.param(QStringLiteral("NCOMPRA")).setInteger(aCompra);
    sp.param(QStringLiteral("ACAO")).setString(aBaixar ? QStringLiteral("BAIXAR") : QStringLiteral("ESTORNAR"));
    sp.execute();
    Checkpoint::reach(QStringLiteral("entrada.baixa.marcar"));
    t.commit();
    r.Ok = true;
    r.Avisos.append({aBaixar ? QStringLiteral("Compra foi baixada.") : QStringLiteral("Compra foi estornada."), QString()});
}

TResultadoBaixa TBaixaEntradaNFe::Movimentar(int aCompra, bool aBaixar)
{
    TResultadoBaixa r;
    try {
        const TAcaoEntrada acao = aBaixar ? TAcaoEntrada::Baixar : TAcaoEntrada::Estornar;
        const std::optional<TCabecalho> c = Liberada(aCompra, acao, r.Avisos);
        if (!c)
            return r;
        Checkpoint::reach(QStringLiteral("entrada.baixa.travar"));
        // A second terminal that met the purchase row held waits for it; when Firebird 3 answers
        // that wait with a conflict once the first commits, the second runs again from the lock
        // and finds the purchase as the first left it.
        (void)retryOnConflict(FConexao, [&] {
            r.Avisos.clear();
            MovimentarTravada(aCompra, *c, aBaixar, r);
            return true;
        });
    } catch (const std::exception& e) {
        r.Avisos.append({Format(aBaixar ? u"Erro ao processar compra: %s" : u"Erro ao estornada compra: %s",
                                {TClassificacaoErro::Mensagem(e)}),
                         kTituloErro});
    }
    return r;
}

TResultadoBaixa TBaixaEntradaNFe::Confirmar(int aCompra)
{
    return Movimentar(aCompra, true);
}

TResultadoBaixa TBaixaEntradaNFe::Estornar(int aCompra)
{
    return Movimentar(aCompra, false);
}

void TBaixaEntradaNFe::ExcluirTravada(int aCompra, const TCabecalho& aCabecalho, int aEmpresa, TResultadoBaixa& r)
{
    TransactionGuard t(FConexao);
    if (!TravadaLiberada(aCompra, aCabecalho, TAcaoEntrada::Excluir, r.Avisos))
        return;
    Checkpoint::reach(QStringLiteral("entrada.excluir.travada"));
    // Every payable of the purchase locked and read as it is now: one paid on another
    // terminal before this point is seen here, one being paid makes this wait, and none is
    // paid after it until the commit.
    Query pagas(FConexao, QStringLiteral("SELECT CODIGO, COALESCE(QUITADO, 'NAO') AS QUITADO, COALESCE(VALOR_PAGO, 0) "
                                         "AS PAGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :ID ORDER BY CODIGO WITH LOCK"));
    pagas.param(QStringLiteral("ID")).setInteger(aCompra);
    int abertas = 0;
    bool paga = false;
    // By ascending code (the one order of locks), each locked as it is fetched: told by name
    // when another terminal holds one, whichever fetch meets it.
    TOrdemTravas::Nomeando(QStringLiteral("uma parcela a pagar da compra %1").arg(aCompra), [&] {
        for (pagas.open(); !pagas.eof(); pagas.next()) {
            paga = paga || pagas.field(QStringLiteral("QUITADO")).asString() != u"NAO"
                   || pagas.field(QStringLiteral("PAGO")).asCurrency() > Currency(0);
            ++abertas;
        }
    });
    pagas.close();
    if (paga) {
        r.Avisos.append({QString::fromUtf8(MsgParcelasPagas), QStringLiteral("Excluir Registro")});
        return;
    }
    // Only open payables go; every one locked above must go, or nothing does.
    Query parcelas(FConexao, QStringLiteral("DELETE FROM FIN_CTAPAGAR WHERE IDCOMPRA = :ID AND EMPRESA = :EMPRESA AND "
                                            "COALESCE(QUITADO, 'NAO') = 'NAO' AND COALESCE(VALOR_PAGO, 0) = 0"));
    parcelas.param(QStringLiteral("ID")).setInteger(aCompra);
    parcelas.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    parcelas.execute();
    if (parcelas.rowsAffected() != abertas)
        throw InvalidOperationError(QStringLiteral("há parcelas desta compra de outra empresa; nada foi excluído."));
    Checkpoint::reach(QStringLiteral("entrada.excluir.parcelas"));
    // The items follow by the schema's cascade.
    Query compra(FConexao, QStringLiteral("DELETE FROM COMPRAS WHERE CODIGO = :ID AND EMPRESA = :EMPRESA"));
    compra.param(QStringLiteral("ID")).setInteger(aCompra);
    compra.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    compra.execute();
    if (compra.rowsAffected() != 1)
        throw InvalidOperationError(QStringLiteral("a compra %1 é de outra empresa; nada foi excluído.").arg(aCompra));
    t.commit();
    r.Ok = true;
}

TResultadoBaixa TBaixaEntradaNFe::Excluir(int aCompra, int aEmpresa)
{
    TResultadoBaixa r;
    try {
        const std::optional<TCabecalho> c = Liberada(aCompra, TAcaoEntrada::Excluir, r.Avisos);
        if (!c)
            return r;
        // As the posting: a wait on a row another terminal held until its commit runs again.
        (void)retryOnConflict(FConexao, [&] {
            r.Avisos.clear();
            ExcluirTravada(aCompra, *c, aEmpresa, r);
            return true;
        });
    } catch (const std::exception& e) {
        r.Avisos.append({QStringLiteral("Erro ao excluir: ") + TClassificacaoErro::Mensagem(e), QString()});
    }
    return r;
}
