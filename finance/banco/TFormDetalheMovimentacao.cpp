/*
 * Builds the detail dialog: word-wrapped, mouse-selectable labels in a form, plus Editar, Imprimir
 * and Fechar buttons. The labels are filled from TFormDetalheMovimentacaoLogica's
 * TDetalheMovimentacao and coloured from its flags by colorir. The constructor shows the logic's
 * default texts. ExibirDetalhes asks the logic to load a movement and then refreshes every label,
 * so the labels only change through Exibir.
 */
#include "finance/banco/TFormDetalheMovimentacao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/TdmConexao.h"

namespace {

// A label is black until a movement is loaded, whatever AVerde says; after that it is dark green
// when AVerde is true, otherwise red.
void colorir(QLabel* ARotulo, bool AVerde, bool AColorir)
{
    QPalette paleta = ARotulo->palette();
    paleta.setColor(QPalette::WindowText, !AColorir ? QColor(Qt::black) : AVerde ? QColor(Qt::darkGreen) : QColor(Qt::red));
    ARotulo->setPalette(paleta);
}

} // namespace

TFormDetalheMovimentacao::TFormDetalheMovimentacao(QWidget* AOwner)
    : QDialog(AOwner), FLogica(ConexaoDoPrograma())
{
    setObjectName(QStringLiteral("FormDetalheMovimentacao"));
    setWindowTitle(QStringLiteral("Detalhes da Movimentação"));
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout();
    // ARotulo is taken by reference so the member pointer is set. Captions are decoded as UTF-8 to
    // keep their accents, while object names are ASCII.
    auto novo = [this, campos](QLabel*& ARotulo, const char* ANome, const char* ALegenda) {
        ARotulo = new QLabel(this);
        ARotulo->setObjectName(QString::fromLatin1(ANome));
        ARotulo->setWordWrap(true);
        ARotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
        campos->addRow(QString::fromUtf8(ALegenda), ARotulo);
    };
    novo(lblIdMovimentacao, "lblIdMovimentacao", "ID Movimentação:");
    novo(lblData, "lblData", "Data:");
    novo(lblTipoMovimentacao, "lblTipoMovimentacao", "Tipo Movimentação:");
    novo(lblValor, "lblValor", "Valor:");
    novo(lblContaBancaria, "lblContaBancaria", "Conta Bancária:");
    novo(lblDocumento, "lblDocumento", "Documento:");
    novo(lblHistorico, "lblHistorico", "Histórico:");
    novo(lblObservacoes, "lblObservacoes", "Observações:");
    novo(lblEfetivado, "lblEfetivado", "Efetivado:");
    novo(lblUsuario, "lblUsuario", "Usuário:");
    novo(lblTerminal, "lblTerminal", "Terminal:");
    novo(lblDataCriacao, "lblDataCriacao", "Data Criação:");
    novo(lblDataAtualizacao, "lblDataAtualizacao", "Data Atualização:");
    layout->addLayout(campos);

    // The amount is bold at 11 points; the type and status are bold at the default size.
    QFont valor = lblValor->font();
    valor.setBold(true);
    valor.setPointSize(11);
    lblValor->setFont(valor);
    for (QLabel* l : {lblTipoMovimentacao, lblEfetivado}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }

    auto* botoes = new QHBoxLayout();
    auto* editar = new QPushButton(QStringLiteral("Editar"), this);
    editar->setObjectName(QStringLiteral("btnEditar"));
    auto* imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    imprimir->setObjectName(QStringLiteral("btnImprimir"));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addWidget(editar);
    botoes->addWidget(imprimir);
    botoes->addStretch(1);
    botoes->addWidget(fechar);
    // No button is the default, so Enter does not trigger Editar.
    for (QPushButton* b : {editar, imprimir, fechar})
        b->setAutoDefault(false);
    layout->addLayout(botoes);
    // Editar and Imprimir are static, so the lambdas capture nothing.
    connect(editar, &QPushButton::clicked, this, [] { TFormDetalheMovimentacaoLogica::Editar(); });
    connect(imprimir, &QPushButton::clicked, this, [] { TFormDetalheMovimentacaoLogica::Imprimir(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    // Shows the logic's defaults at construction: dashes, "R$ 0,00", all in black.
    Exibir();
}

void TFormDetalheMovimentacao::ExibirDetalhes(int AIdMovimento)
{
    // When loading fails, the logic's detail stays reset and Exibir shows the defaults again.
    FLogica.ExibirDetalhes(AIdMovimento);
    Exibir();
}

void TFormDetalheMovimentacao::Exibir()
{
    const TDetalheMovimentacao& d = FLogica.Detalhe();
    lblIdMovimentacao->setText(d.IdMovimentacao);
    lblData->setText(d.Data);
    lblTipoMovimentacao->setText(d.TipoMovimentacao);
    lblValor->setText(d.Valor);
    lblContaBancaria->setText(d.ContaBancaria);
    lblDocumento->setText(d.Documento);
    lblHistorico->setText(d.Historico);
    lblObservacoes->setText(d.Observacoes);
    lblEfetivado->setText(d.Efetivado);
    lblUsuario->setText(d.Usuario);
    lblTerminal->setText(d.Terminal);
    lblDataCriacao->setText(d.DataCriacao);
    lblDataAtualizacao->setText(d.DataAtualizacao);
    // The type and amount follow the credit flag, and the status follows the effective flag. All
    // three stay black while Carregado is false.
    colorir(lblTipoMovimentacao, d.Credito, d.Carregado);
    colorir(lblValor, d.Credito, d.Carregado);
    colorir(lblEfetivado, d.EfetivadoSim, d.Carregado);
}
