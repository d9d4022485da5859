#include "catalogue/relatorios/TfrmFiltrosRelatoriosLogica.h"

#include "catalogue/relatorios/TRelatoriosEstoque.h"
#include "platform/db/Query.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// An information box with an empty title and only an OK button.
void Mensagem(const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), ATexto, StandardButtons::Ok);
}

} // namespace

// Pages 2, 5 and 7 start with a range from 30 days before AHoje up to AHoje; both ends are
// inclusive, so the range covers 31 calendar days.
TFiltrosRelatorios TFiltrosRelatorios::Iniciais(const QDate& AHoje)
{
    TFiltrosRelatorios f;
    f.DataReferencia = AHoje;
    f.DataFim2 = f.DataFim5 = f.DataFim7 = AHoje;
    f.DataIni2 = f.DataIni5 = f.DataIni7 = AHoje.addDays(-30);
    return f;
}

QStringList TfrmFiltrosRelatoriosLogica::ListaDistinta(const QString& ASql) const
{
    QStringList lista{QStringLiteral("TODOS")};
    if (!FConnection)
        return lista;
    Query q(*FConnection, ASql);
    for (q.open(); !q.eof(); q.next())
        lista.append(q.field(0).asString());
    q.close();
    return lista;
}

QStringList TfrmFiltrosRelatoriosLogica::Grupos() const
{
    return ListaDistinta(QStringLiteral("SELECT DISTINCT GRUPO FROM CAD_PRODUTOS WHERE GRUPO IS NOT NULL ORDER BY GRUPO"));
}

QStringList TfrmFiltrosRelatoriosLogica::Fornecedores() const
{
    return ListaDistinta(
        QStringLiteral("SELECT DISTINCT FORNECEDOR FROM CAD_PRODUTOS WHERE FORNECEDOR IS NOT NULL ORDER BY FORNECEDOR"));
}

// The checks run in order (connection, then dates, then product) and the first failure shows its
// message and returns, so at most one message appears. Only the running page's own date range is
// compared: inverted dates on page 2 do not block page 5.
TfrmFiltrosRelatoriosLogica::TVerificacao TfrmFiltrosRelatoriosLogica::Verificar(int APagina,
                                                                                 const TFiltrosRelatorios& f) const
{
    if (!FConnection) {
        Mensagem(QStringLiteral("Conexão com o banco não foi configurada!"));
        return TVerificacao::SemConexao;
    }
    const bool invertidas = (APagina == 2 && f.DataIni2 > f.DataFim2) || (APagina == 5 && f.DataIni5 > f.DataFim5) ||
                            (APagina == 7 && f.DataIni7 > f.DataFim7);
    if (invertidas) {
        Mensagem(QStringLiteral("Data inicial não pode ser maior que data final!"));
        return TVerificacao::DatasInvertidas;
    }
    // An empty or invalid code gives 0 from Inteiro, so it fails here as well.
    if (APagina == 7 && Inteiro(f.Produto7) <= 0) {
        Mensagem(QStringLiteral("Informe o código do produto!"));
        return TVerificacao::SemProduto;
    }
    return TVerificacao::Aprovado;
}

// Page numbers outside 1 to 7 do nothing.
void TfrmFiltrosRelatoriosLogica::Gerar(int APagina, const TFiltrosRelatorios& f, TRelatoriosEstoque& r)
{
    switch (APagina) {
    case 1:
        r.RelatorioPosicaoEstoque(f.DataReferencia, FiltroDaLista(f.Grupo1), FiltroDaLista(f.SubGrupo1),
                                  FiltroDaLista(f.Fornecedor1), f.Local1.trimmed(),
                                  f.Ativo1 == u"NAO" ? 0 : f.Ativo1 == u"SIM" ? 1 : 2, f.Ordenacao1);
        break;
    case 2:
        r.RelatorioMovimentacaoEstoque(f.DataIni2, f.DataFim2, Inteiro(f.Produto2), CodigoTipo(f.Tipo2),
                                       f.SubTipo2 == u"TODOS" ? QString() : f.SubTipo2, Inteiro(f.Usuario2),
                                       f.Local2);
        break;
    case 3:
        r.RelatorioEstoqueMinimo(FiltroDaLista(f.Grupo3), FiltroDaLista(f.SubGrupo3), f.IncluirZerados3, f.Ordenacao3);
        break;
    case 4:
        r.RelatorioInventario(FiltroDaLista(f.Grupo4), FiltroDaLista(f.SubGrupo4), f.Local4, f.SomenteComEstoque4);
        break;
    case 5:
        r.RelatorioCurvaABC(f.DataIni5, f.DataFim5, FiltroDaLista(f.Grupo5), f.TipoAnalise5);
        break;
    case 6:
        r.RelatorioProdutosZerados(FiltroDaLista(f.Grupo6), FiltroDaLista(f.SubGrupo6), f.IncluirInativos6,
                                   Inteiro(f.Dias6));
        break;
    case 7:
        r.RelatorioHistoricoProduto(Inteiro(f.Produto7), f.DataIni7, f.DataFim7, CodigoTipo(f.Tipo7));
        break;
    default:
        break;
    }
}

// Shows the result and also returns its text. A code of 0 or less, or a missing connection, gives
// the same request for a valid code without querying.
QString TfrmFiltrosRelatoriosLogica::Buscar(const QString& ACodigo) const
{
    const int codigo = Inteiro(ACodigo);
    QString texto;
    if (codigo <= 0 || !FConnection) {
        texto = QStringLiteral("Informe um código válido!");
    } else {
        Query q(*FConnection, QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(codigo);
        q.open();
        texto = q.eof() ? QStringLiteral("Produto não encontrado!")
                        : QStringLiteral("Produto: ") + q.field(QStringLiteral("DESCRICAO")).asString();
        q.close();
    }
    Mensagem(texto);
    return texto;
}

// Builds the page's base name, today's date as yyyyMMdd and the extension; page 3 as PDF gives
// "EstoqueMinimo_" followed by eight digits and ".pdf". Pages outside 1 to 7 give an empty string,
// so the dialog proposes no name.
QString TfrmFiltrosRelatoriosLogica::NomeProposto(int APagina, bool APdf, const QDate& AHoje)
{
    static const char16_t* const bases[] = {u"PosicaoEstoque_", u"MovimentacaoEstoque_", u"EstoqueMinimo_",
                                            u"Inventario_",     u"CurvaABC_",            u"ProdutosZerados_",
                                            u"HistoricoProduto_"};
    if (APagina < 1 || APagina > 7)
        return QString();
    return QString::fromUtf16(bases[APagina - 1]) + AHoje.toString(QStringLiteral("yyyyMMdd")) +
           (APdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx"));
}

QStringList TfrmFiltrosRelatoriosLogica::TiposMovimentacao()
{
    return {QStringLiteral("TODOS"), QStringLiteral("ENTRADA"), QStringLiteral("SAIDA"), QStringLiteral("AJUSTE"),
            QStringLiteral("TRANSFERENCIA")};
}

QStringList TfrmFiltrosRelatoriosLogica::SubTiposMovimentacao()
{
    return {QStringLiteral("TODOS"),     QStringLiteral("COMPRA"),     QStringLiteral("VENDA"),
            QStringLiteral("AJUSTE"),    QStringLiteral("PERDA"),      QStringLiteral("DEVOLUCAO"),
            QStringLiteral("INVENTARIO"), QStringLiteral("TRANSFERENCIA"), QStringLiteral("PRODUCAO")};
}

QString TfrmFiltrosRelatoriosLogica::FiltroDaLista(const TEscolhaLista& AEscolha)
{
    if (AEscolha.Indice <= 0 || AEscolha.Texto == u"TODOS")
        return QString();
    return AEscolha.Texto;
}

QString TfrmFiltrosRelatoriosLogica::CodigoTipo(const QString& ATipo)
{
    if (ATipo == u"ENTRADA")
        return QStringLiteral("E");
    if (ATipo == u"SAIDA")
        return QStringLiteral("S");
    if (ATipo == u"AJUSTE")
        return QStringLiteral("A");
    if (ATipo == u"TRANSFERENCIA")
        return QStringLiteral("T");
    return QString();
}

// Surrounding spaces are dropped before conversion; text that is not a whole number, or is too
// large for an int, gives 0. For example " 42 " gives 42, while "" and "abc" give 0.
int TfrmFiltrosRelatoriosLogica::Inteiro(const QString& ADigitos)
{
    bool ok = false;
    const int valor = ADigitos.trimmed().toInt(&ok);
    return ok ? valor : 0;
}
