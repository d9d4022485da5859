#include "tests/catalogue/relatorios/RelatoriosEstoqueTeste.h"

#include "platform/money/TDateTime.h"
#include "platform/print/ReportFormat.h"

void RelatoriosEstoqueTeste::SetUp()
{
    prepararEmpresa();
}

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
    if (data.isValid()) {
        const QVariant dia = QVariant::fromValue(TDateTime::fromDate(data));
        executar(QStringLiteral("UPDATE MOV_ESTOQUE SET DATA_MOVIMENTO = :D WHERE ID = (SELECT MAX(ID) FROM MOV_ESTOQUE)"),
                 {{"D", dia}});
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET DT_ULT_MOVIMENTACAO = :D WHERE CODIGO = :P"),
                 {{"D", dia}, {"P", produto}});
    }
}

QList<QHash<QString, QVariant>> RelatoriosEstoqueTeste::linhas() const
{
    QList<QHash<QString, QVariant>> resultado;
    if (visualizador.shown().isEmpty())
        return resultado;
    const ReportDataSheet& dados = visualizador.shown().last().document.dataSheet();
    for (const auto& linha : dados.rows) {
        QHash<QString, QVariant> porLegenda;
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
    for (const auto& m : tela.messages())
        textos.append(m.text);
    return textos;
}
