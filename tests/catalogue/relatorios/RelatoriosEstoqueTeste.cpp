/*
 * Test fixture helpers for the stock reports. Products are inserted and renamed, stock is moved
 * through TEstoqueController and then back-dated with direct UPDATEs, and point-of-sale sales are
 * built item by item and then concluded with SituacaoDeTeste. The report under test hands its
 * output to the RecordingPreviewer, and linhas, coluna and mensagens read back the last data sheet
 * shown and the screen's messages. Each check must therefore follow the report call it inspects.
 */
#include "tests/catalogue/relatorios/RelatoriosEstoqueTeste.h"

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "platform/money/TDateTime.h"
#include "platform/print/ReportFormat.h"
#include "tests/support/SituacaoDeTeste.h"

void RelatoriosEstoqueTeste::SetUp()
{
    prepararEmpresa();
}

// Inserts the row with the given columns, then overwrites DESCRICAO using the returned CODIGO, so
// the description passed here wins over any given in colunas.
int RelatoriosEstoqueTeste::produto(const QString& descricao, Valores colunas)
{
    const int codigo = inserirProduto(colunas);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = :D WHERE CODIGO = :C"),
             {{"D", descricao}, {"C", codigo}});
    return codigo;
}

void RelatoriosEstoqueTeste::movimentar(int produto, TTipoMovimento tipo, const char* quantidade,
                                        const char* valorUnitario, const QDate& data, TSubtipoMovimento subtipo,
                                        const QString& local)
{
    // A new controller is built for each call on the fixture's connection; the two flags are the
    // ones the header describes as allowing negative stock.
    TEstoqueController estoque(dm.DBConexao, true, true);
    TMovimentacaoEstoque m;
    m.ProdutoID = produto;
    m.TipoMovimento = tipo;
    m.SubtipoMovimento = subtipo;
    m.Quantidade = dinheiro(quantidade);
    m.ValorUnitario = dinheiro(valorUnitario);
    m.UsuarioID = 7;
    m.LocalEstoque = local;
    estoque.MovimentarEstoque(m);
    // The default, invalid date leaves the service's own timestamps in place. Otherwise the newest
    // MOV_ESTOQUE row is taken to be the one just written, so movements must not be written
    // concurrently.
    if (data.isValid()) {
        const QVariant dia = QVariant::fromValue(TDateTime::fromDate(data));
        executar(QStringLiteral("UPDATE MOV_ESTOQUE SET DATA_MOVIMENTO = :D WHERE ID = (SELECT MAX(ID) FROM MOV_ESTOQUE)"),
                 {{"D", dia}});
        // The product's last movement date is set to the same day, so both dates agree with data.
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET DT_ULT_MOVIMENTACAO = :D WHERE CODIGO = :P"),
                 {{"D", dia}, {"P", produto}});
    }
}

int RelatoriosEstoqueTeste::vendaConcluida(const QList<std::tuple<int, const char*, const char*>>& itens,
                                           const QDate& emissao)
{
    const int v = inserirVenda();
    int n = 0;
    Currency total;
    for (const auto& [p, quantidade, preco] : itens) {
        // For example, quantity "3" at "2.50" gives 7.50, which is added into total; total later
        // becomes TOTAL_NF.
        const Currency valorItem = dinheiro(quantidade) * dinheiro(preco);
        total += valorItem;
        // Items are numbered from 1 in the order given, and each is written with status N.
        inserirItem(v, ++n, p, {{"QUANTIDADE", moeda(quantidade)}, {"VLR_UNIT", moeda(preco)},
                                {"VLR_TOTAL", QVariant::fromValue(valorItem)}, {"STATUS", QStringLiteral("N")}});
        // Each item's stock exit goes through the same utility the counter uses, under user 7 and
        // origin PDV. A false return fails the test, but the sale is still concluded.
        EXPECT_TRUE(TUtilitarios::MovimentarEstoqueVenda(p, dinheiro(quantidade), dinheiro(preco), QString::number(v), 7,
                                                         QStringLiteral("PDV")));
    }
    // Concluded at the counter, through the program's moves.
    SituacaoDeTeste::Levar(dm.DBConexao, v,
                           {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                            {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}},
                            {QStringLiteral("TIPO_NF"), QStringLiteral("PDV"), {}},
                            {QStringLiteral("CUPOM"), QStringLiteral("SIM"), {}},
                            {QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(emissao)), {}},
                            {QStringLiteral("TOTAL_NF"), QVariant::fromValue(total), {}}});
    return v;
}

QList<QHash<QString, QVariant>> RelatoriosEstoqueTeste::linhas() const
{
    QList<QHash<QString, QVariant>> resultado;
    if (visualizador.shown().isEmpty())
        return resultado;
    // Only the last report shown is read; earlier previews in the same test are ignored.
    const ReportDataSheet& dados = visualizador.shown().last().document.dataSheet();
    for (const auto& linha : dados.rows) {
        QHash<QString, QVariant> porLegenda;
        // Cells are paired with captions by position and stop at the shorter of the row and the
        // column list; if a caption is repeated, only its last cell is kept.
        for (int i = 0; i < linha.size() && i < dados.columns.size(); ++i)
            porLegenda.insert(dados.columns.at(i).caption, linha.at(i).value);
        resultado.append(porLegenda);
    }
    return resultado;
}

QStringList RelatoriosEstoqueTeste::coluna(const QString& legenda) const
{
    QStringList textos;
    for (const auto& linha : linhas())
        textos.append(FormatReportValue(linha.value(legenda), QString()));
    return textos;
}

QStringList RelatoriosEstoqueTeste::mensagens() const
{
    QStringList textos;
    // Only each message's text is kept, in the order shown; tela.clear() between steps resets the
    // list.
    for (const auto& m : tela.messages())
        textos.append(m.text);
    return textos;
}
