/*
 * Builds the slip window, a grid and its buttons, and creates the logic object only in FormCreate.
 * FormCreate also binds the grid to the logic's model and loads it once. F8 picks an invoice from
 * a search and AbrirNota reloads the grid with it; F9 asks the logic to build the book and preview
 * it. Errors from loading or generating are shown in a box, and the window stays open.
 */
#include "finance/receber/carne/TFrmCarneImprimir.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "finance/baixa/TGradeTitulos.h"
#include "finance/receber/carne/TFrmCarneImprimirLogica.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/MessagePresenter.h"

TFrmCarneImprimir::TFrmCarneImprimir(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmCarneImprimir"));
    setWindowTitle(QStringLiteral("Carnês para Pagamento"));
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    GridBoletos = CriarGradeTitulos(this, "GridBoletos");
    layout->addWidget(GridBoletos, 1);
    auto* botoes = new QHBoxLayout();
    // Captures botoes by reference, so it is only valid inside this constructor.
    const auto botao = [&](const char* ANome, const QString& ATexto) {
        auto* b = new QPushButton(ATexto, this);
        b->setObjectName(QString::fromLatin1(ANome));
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    btnProcurar = botao("btnProcurar", QStringLiteral("F8 - Procurar... "));
    btnGerar = botao("btnGerar", QStringLiteral("F9 - Gerar Carnês.."));
    // Kept hidden and without action.
    btnEmail = botao("btnEmail", QStringLiteral("Enviar por e-Mail"));
    btnEmail->setVisible(false);
    btnEmail->setEnabled(false);
    botoes->addStretch(1);
    btnFechar = botao("btnFechar", QStringLiteral("Fechar"));
    layout->addLayout(botoes);
    connect(btnProcurar, &QPushButton::clicked, this, &TFrmCarneImprimir::btnProcurarClick);
    connect(btnGerar, &QPushButton::clicked, this, &TFrmCarneImprimir::btnGerarClick);
    // Esc is the base window's way out.
    connect(btnFechar, &QPushButton::clicked, this, &TFrmCarneImprimir::actSairExecute);
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, btnProcurar, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, btnGerar, &QPushButton::click);
}

TFrmCarneImprimir::~TFrmCarneImprimir() = default;

// FLogica exists only from here on, so AbrirNota, the button handlers and Logica() must not run
// before FormCreate. Without a session, a default TDadosEmpresa is used.
void TFrmCarneImprimir::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfConsulta, objectName());
    const TDadosEmpresa empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa() : TDadosEmpresa();
    FLogica = std::make_unique<TFrmCarneImprimirLogica>(ConexaoDoPrograma(), empresa.EMPRESA, empresa.RAZAO_SOCIAL);
    GridBoletos->setModel(&FLogica->Boletos());
    // The model is opened once with an empty number, so the grid's columns are set before any
    // search.
    AbrirNota(QString());
}

void TFrmCarneImprimir::AbrirNota(const QString& ANotaFiscal)
{
    try {
        FLogica->AbrirNota(ANotaFiscal);
    } catch (const std::exception& e) {
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(), TClassificacaoErro::Mensagem(e),
                                                    StandardButtons::Ok);
        return;
    }
    // Columns and captions are applied after each successful load; after a failed load the grid
    // keeps its earlier setup.
    ConfigurarGradeTitulos(GridBoletos,
                           {QStringLiteral("NOME_CLIENTE"), QStringLiteral("DATA"), QStringLiteral("VENCIMENTO"),
                            QStringLiteral("DOCUMENTO"), QStringLiteral("NOTAFISCAL"), QStringLiteral("VALOR")},
                           {QStringLiteral("Cliente"), QStringLiteral("Data"), QStringLiteral("Vencimento"),
                            QStringLiteral("Documento"), QStringLiteral("Noa Fiscal"), QStringLiteral("Valor")});
}

void TFrmCarneImprimir::btnProcurarClick()
{
    const TDadosEmpresa empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa() : TDadosEmpresa();
    // The search lists only the session company's slips, matching the company the logic filters
    // by.
    const std::optional<TLinhaPesquisa> linha = TFrmPesquisa::Executar(
        ConexaoDoPrograma(), TFrmCarneImprimirLogica::PesquisaBoletos(empresa.EMPRESA), this);
    // An empty optional, or an empty row, leaves the grid as it was.
    if (linha && !linha->Vazia())
        AbrirNota(linha->Campo(QStringLiteral("NOTAFISCAL")).asString());
}

void TFrmCarneImprimir::btnGerarClick()
{
    try {
        // PodeImprimir comes from the base window, and the logic refuses without it. The returned
        // bool is ignored, so an empty grid does nothing and shows no message.
        FLogica->GerarCarnes(PodeImprimir());
    } catch (const std::exception& e) {
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(),
                                                    QStringLiteral("Erro ao gerar relatório: ") +
                                                        TClassificacaoErro::Mensagem(e),
                                                    StandardButtons::Ok);
    }
}
