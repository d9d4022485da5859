/*
 * Holds the open and settled card lists and the rules behind the window's actions. Both lists read
 * the same view filtered by QUITADO, and an open row must also match a row of
 * VIEW_FIN_CARTAO_VIGENTE. Row numbers from the window index FAbertos or FQuitados directly, and
 * each method here that takes them checks them against the current row count. Batch settlement and
 * reversal both run the right check, the data read, the user's confirmation, posting through
 * FPostagem, a success message and the list refresh, and each failure is reported and returns
 * false.
 */
#include "finance/cartao/TFrmControleCartaoLogica.h"

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "finance/cartao/TFrmBaixarCartaoLoteLogica.h"

namespace {

QString sqlLista(const QString& AQuitado, const QString& ACondicao = QString())
{
    // %1 is the QUITADO value and %2 an extra condition placed just before ORDER BY, so a
    // condition must begin with AND and end in a newline. Example: with no condition the ESPECIE
    // line runs straight into ORDER BY VENCIMENTO DESC, latest due date first.
    return QStringLiteral("SELECT * FROM VIEW_FIN_CARTAO\n"
                          "WHERE\n"
                          "QUITADO = '%1'\n"
                          "AND\n"
                          "ESPECIE IN ('CARTAO DEBITO','CARTAO CREDITO')\n"
                          "%2"
                          "ORDER BY VENCIMENTO DESC")
        .arg(AQuitado, ACondicao);
}

} // namespace

// Members are built in declaration order, so FOrigem copies AOrigem before FPostagem moves from
// it; declaring FPostagem above FOrigem would copy a moved-from value.
TFrmControleCartaoLogica::TFrmControleCartaoLogica(Connection& AConexao, TOrigemBaixaCartao AOrigem)
    : FConexao(AConexao), FOrigem(AOrigem), FPostagem(AConexao, std::move(AOrigem)), FAbertos(AConexao),
      FQuitados(AConexao)
{
    // Only the rows the office may settle: those of a sale still at a counter are not offered.
    FAbertos.setQuery(sqlLista(QStringLiteral("NAO"),
                               QStringLiteral("AND EXISTS (SELECT 1 FROM VIEW_FIN_CARTAO_VIGENTE W\n"
                                              "  WHERE W.CODIGO = VIEW_FIN_CARTAO.CODIGO)\n")));
    FQuitados.setQuery(sqlLista(QStringLiteral("SIM")));
    FAbertos.setKeyColumn(QStringLiteral("CODIGO"));
    FQuitados.setKeyColumn(QStringLiteral("CODIGO"));
}

void TFrmControleCartaoLogica::AtualizarCartoes()
{
    // Both lists are closed before either is read again, and fields are formatted only after the
    // refresh; errors propagate to the caller.
    FAbertos.close();
    FQuitados.close();
    FAbertos.refresh();
    FQuitados.refresh();
    TUtilitarios::FormataCampo(&FAbertos);
    TUtilitarios::FormataCampo(&FQuitados);
}

TTotaisCartao TFrmControleCartaoLogica::CalcularTotaisSelecionados(const QList<int>& ALinhas) const
{
    TTotaisCartao t;
    // Rows outside the open list are skipped and not counted. Example: rows 0, 1 and 99 on a
    // 10-row list give Quantidade 2 and the sums of rows 0 and 1 only.
    for (const int linha : ALinhas) {
        if (linha < 0 || linha >= FAbertos.rowCount())
            continue;
        ++t.Quantidade;
        t.Bruto += FAbertos.field(linha, QStringLiteral("VALOR_ORIGINAL")).asCurrency();
        t.Taxas += FAbertos.field(linha, QStringLiteral("DESPESAS_CARTAO_VALOR")).asCurrency();
    }
    return t;
}

TAcaoCartao TFrmControleCartaoLogica::AcaoBaixar(int ASelecionadas) const
{
    if (FAbertos.rowCount() == 0)
        return TAcaoCartao::Nenhuma;
    // Example: 0 or 1 selected rows give Titulo and 2 or more give Lote.
    return ASelecionadas < 2 ? TAcaoCartao::Titulo : TAcaoCartao::Lote;
}

TAcaoCartao TFrmControleCartaoLogica::AcaoEstornar(int ALinha) const
{
    // An out-of-range row, including -1 for no current row, means there is nothing to do.
    if (ALinha < 0 || ALinha >= FQuitados.rowCount())
        return TAcaoCartao::Nenhuma;
    // A LOTE_DOCUMENTO that is empty or only spaces marks a row settled on its own.
    return FQuitados.field(ALinha, QStringLiteral("LOTE_DOCUMENTO")).asString().trimmed().isEmpty()
               ? TAcaoCartao::Titulo
               : TAcaoCartao::Lote;
}

bool TFrmControleCartaoLogica::BaixarLote(const QList<int>& ALinhas,
                                          const std::function<bool(TFrmBaixarCartaoLoteLogica&)>& ADialogo)
{
    if (!ContasCartao::ExigirDireito(QStringLiteral("ALTERAR")))
        return false;
    // The totals are taken before the dialog and feed both the dialog and the final message.
    const TTotaisCartao totais = CalcularTotaisSelecionados(ALinhas);
    if (totais.Quantidade == 0) {
        TSistemaMensagens::Avisar(QStringLiteral("Nenhum registro selecionado!"));
        return false;
    }
    // The lot gets the totals before CarregarDados, so the dialog opens showing them.
    TFrmBaixarCartaoLoteLogica lote(FConexao, FOrigem.EMPRESA);
    lote.FQuantidade = totais.Quantidade;
    lote.FValorBruto = totais.Bruto;
    lote.FTotalTaxas = totais.Taxas;
    lote.FValorLiquido = totais.Liquido();
    try {
        lote.CarregarDados();
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro ao baixar em lote"), TClassificacaoErro::Mensagem(e));
        return false;
    }
    // A cancelled dialog returns false before anything is posted.
    if (!ADialogo(lote))
        return false;

    TBaixaLoteCartao b;
    // Codes are read after the dialog from the same rows, with the same range filter as the
    // totals.
    for (const int linha : ALinhas)
        if (linha >= 0 && linha < FAbertos.rowCount())
            b.Codigos.push_back(FAbertos.field(linha, QStringLiteral("CODIGO")).asInteger());
    if (b.Codigos.empty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Erro ao obter códigos dos registros selecionados!"));
        return false;
    }
    b.DATA_PAGTO = lote.DataPagamento;
    b.CONTACAIXA = lote.Conta;
    b.ValorBanco = lote.ValorBanco;
    try {
        FPostagem.BaixarLote(b);
    } catch (const TConflitoCartao& e) {
        TSistemaMensagens::Avisar(e.mensagem());
        return false;
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro ao baixar em lote"), TClassificacaoErro::Mensagem(e));
        return false;
    }
    TSistemaMensagens::Avisar(QStringLiteral("Baixa em lote realizada com sucesso!\r\nRegistros baixados: %1\r\n"
                                             "Valor Bruto: %2\r\nTotal Taxas: %3\r\nValor Líquido: %4\r\n"
                                             "Valor Banco: %5")
                                  .arg(totais.Quantidade)
                                  .arg(ContasCartao::Valor(totais.Bruto), ContasCartao::Valor(totais.Taxas),
                                       ContasCartao::Valor(totais.Liquido()), ContasCartao::Valor(b.ValorBanco)));
    // The settlement is already posted, so a failed refresh is only reported and the result stays
    // true.
    try {
        AtualizarCartoes();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("AtualizarCartoes"));
    }
    return true;
}

bool TFrmControleCartaoLogica::EstornarLote(int ALinha)
{
    if (!ContasCartao::ExigirDireito(QStringLiteral("EXCLUIR")))
        return false;
    if (ALinha < 0 || ALinha >= FQuitados.rowCount())
        return false;
    const int codigo = FQuitados.field(ALinha, QStringLiteral("CODIGO")).asInteger();
    try {
        // The batch is read from the row's code; its count and value fill the question.
        const TLoteCartao lote = FPostagem.LerLote(codigo);
        if (!TSistemaMensagens::Confirmar(
                QStringLiteral("Este registro faz parte de uma BAIXA EM LOTE com %1 registros.\r\n\r\n"
                               "Para estornar, TODOS os %1 registros serão estornados.\r\n"
                               "Valor total que será removido do banco: %2\r\n\r\nDeseja continuar?")
                    .arg(lote.Quantidade)
                    .arg(ContasCartao::Valor(lote.Valor)),
                QStringLiteral("Confirmação")))
            return false;
        // The message shows the count this call returns and appends, on a new line, any sales that
        // FPostagem lists as closed.
        const int estornados = FPostagem.EstornarLote(lote);
        TSistemaMensagens::Avisar(QStringLiteral("Estorno em lote realizado com sucesso!\r\nRegistros estornados: %1\r\n"
                                                 "Valor removido do banco: %2%3")
                                      .arg(estornados)
                                      .arg(ContasCartao::Valor(lote.Valor),
                                           FPostagem.VendasEncerradas().isEmpty()
                                               ? QString()
                                               : QStringLiteral("\r\n") +
                                                     TBaixaCartao::TextoVendasEncerradas(FPostagem.VendasEncerradas())));
    } catch (const TErroCartao& e) {
        // A card error shows its own text as a warning; any other exception gets the generic error
        // message.
        TSistemaMensagens::Avisar(e.mensagem());
        return false;
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro ao estornar lote"), TClassificacaoErro::Mensagem(e));
        return false;
    }
    try {
        AtualizarCartoes();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("AtualizarCartoes"));
    }
    return true;
}
