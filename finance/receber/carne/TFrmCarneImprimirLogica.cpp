/*
 * Holds the chosen invoice number and a model of its VIEW_BOLETOS rows for one company. AbrirNota
 * stores the number and reloads the grid's model. GerarCarnes runs the same query again into a
 * separate model and passes it to the report previewer under TFrmRelatorioCarne's layout.
 * PesquisaBoletos lists the company's slips for the F8 search and returns the invoice number.
 */
#include "finance/receber/carne/TFrmCarneImprimirLogica.h"

#include <QStringList>

#include "core/TSistemaMensagens.h"
#include "finance/receber/carne/TFrmRelatorioCarne.h"
#include "platform/db/QueryModel.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportPreviewer.h"

TFrmCarneImprimirLogica::TFrmCarneImprimirLogica(Connection& AConexao, int AEmpresa, QString ARazaoSocial)
    : FConexao(AConexao), FEmpresa(AEmpresa), FRazaoSocial(std::move(ARazaoSocial)),
      FBoletos(std::make_unique<QueryModel>(AConexao))
{
    // VALOR is shown as money in the grid.
    FBoletos->setMoneyColumns({QStringLiteral("VALOR")});
}

TFrmCarneImprimirLogica::~TFrmCarneImprimirLogica() = default;

QString TFrmCarneImprimirLogica::SqlBoletos()
{
    // The session's company only: an invoice number repeats across companies.
    return QStringList{QStringLiteral("SELECT *  FROM VIEW_BOLETOS"), QStringLiteral("WHERE"),
                       QStringLiteral("NOTAFISCAL=:NOTAFISCAL"), QStringLiteral("AND EMPRESA=:EMPRESA"),
                       QStringLiteral("ORDER BY DATA_EMISSAO DESC,VENCIMENTO DESC, DOCUMENTO  ASC")}
        .join(u'\n');
}

TConfigPesquisa TFrmCarneImprimirLogica::PesquisaBoletos(int AEmpresa)
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT *  FROM VIEW_BOLETOS");
    // The company code is written into the filter text as an integer rather than bound as a
    // parameter.
    p.Filtro = QStringLiteral("EMPRESA = %1").arg(AEmpresa);
    p.Ordem = QStringLiteral("DATA_EMISSAO DESC,VENCIMENTO DESC, NOME_CLIENTE ASC");
    p.Campos = {{QStringLiteral("NOME_CLIENTE"), QStringLiteral("Cliente"), TTipoBusca::tbContem, true, QString(), 220},
                {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), TTipoBusca::tbSomenteExibir, false,
                 QStringLiteral("dd/mm/yyyy")},
                {QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento"), TTipoBusca::tbSomenteExibir, false,
                 QStringLiteral("dd/mm/yyyy")},
                {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), TTipoBusca::tbComecaCom, true},
                {QStringLiteral("NOTAFISCAL"), QStringLiteral("Nota Fiscal"), TTipoBusca::tbIgual},
                {QStringLiteral("NOSSONUMERO"), QStringLiteral("Nosso Número"), TTipoBusca::tbComecaCom},
                {QStringLiteral("VALOR"), QStringLiteral("Valor"), TTipoBusca::tbSomenteExibir, false,
                 QStringLiteral("###,##0.00")},
                {QStringLiteral("NOME_VENDEDOR"), QStringLiteral("Vendedor"), TTipoBusca::tbContem, true}};
    p.CampoRetorno = QStringLiteral("NOTAFISCAL");
    p.Titulo = QStringLiteral("Pesquisa");
    return p;
}

// The grid and the report both go through this, so they get the same SQL, number and company.
void TFrmCarneImprimirLogica::abrir(QueryModel& AModelo) const
{
    AModelo.setQuery(SqlBoletos());
    AModelo.param(QStringLiteral("NOTAFISCAL")).setString(FNotaFiscal);
    AModelo.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    AModelo.refresh();
}

void TFrmCarneImprimirLogica::AbrirNota(const QString& ANotaFiscal)
{
    FNotaFiscal = ANotaFiscal;
    abrir(*FBoletos);
}

bool TFrmCarneImprimirLogica::GerarCarnes(bool APodeImprimir)
{
    // Permission is checked before anything else, and only this refusal shows a message.
    if (!APodeImprimir) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para imprimir."));
        return false;
    }
    // With nothing loaded or no rows, it returns false without a message.
    if (!FBoletos->isActive() || FBoletos->rowCount() == 0)
        return false;
    // Read again apart from the grid, whose column titles are its own.
    QueryModel boletos(FConexao);
    // A separate model keeps the report's column names apart from the grid's configured captions.
    abrir(boletos);
    ReportPreviewer::current().preview(LayoutReport(TFrmRelatorioCarne(FRazaoSocial), &boletos));
    return true;
}
