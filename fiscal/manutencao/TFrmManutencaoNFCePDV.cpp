/*
 * The counter's list of its own sales: the constructor builds the grid and buttons, FormCreate
 * attaches the query model and, only when dmNFe exists, the operations object. The first show
 * loads certificates, warns of abandoned numbers on a fiscal terminal, then Abrir binds the
 * statement to this register and operator and lays out the columns. Each action reads the chosen
 * sale through VendaAtual, checks the user's right and hands the work to TOperacoesNFCe. Cancel
 * and resend then call Abrir again, so the list shows the sale as it is stored afterwards.
 */
#include "fiscal/manutencao/TFrmManutencaoNFCePDV.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/manutencao/TDialogosNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DesenharCelulaGrid.h"

namespace {

// Campos and Titulos are paired by position: Abrir gives field i the title i and removes the same
// index from both, so an entry added to one list needs its partner at the same place in the other.
const QStringList Campos{QStringLiteral("EMISSAO"),         QStringLiteral("NUMERO_NOTAFISCAL"),
                         QStringLiteral("MODELO"),          QStringLiteral("TIPO_NF"),
                         QStringLiteral("QTDE_PRODUTOS"),   QStringLiteral("TOTAL_NF"),
                         QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NFE_CHAVEACESSO"),
                         QStringLiteral("SITUACAO_DESCRICAO")};
const QStringList Titulos{QStringLiteral("Data"),         QStringLiteral("Nota Fiscal"), QStringLiteral("Modelo"),
                          QStringLiteral("Tipo"),         QStringLiteral("Qtd Produtos"), QStringLiteral("Valor Total"),
                          QStringLiteral("Enviado"),      QStringLiteral("Chave de Acesso"),
                          QStringLiteral("Situação")};

} // namespace

TFrmManutencaoNFCePDV::TFrmManutencaoNFCePDV(TTerminalPDV ATerminal, QWidget* AOwner)
    : TfrmUniversal(AOwner), FTerminal(std::move(ATerminal))
{
    setObjectName(QStringLiteral("FrmManutencaoNFCePDV"));
    setWindowTitle(QStringLiteral("Vendas Emitidas"));
    auto* layout = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Vendas Emitidas"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setStyleSheet(QStringLiteral("font-size:16pt;font-weight:bold;"));
    layout->addWidget(lblTitulo);
    JvDBGrid1 = new QTableView(this);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    JvDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    JvDBGrid1->verticalHeader()->hide();
    // Tab leaves the grid for the buttons: the operator reaches every action by keyboard.
    JvDBGrid1->setTabKeyNavigation(false);
    layout->addWidget(JvDBGrid1, 1);
    auto* botoes = new QHBoxLayout;
    // Each button is parented to the window and set not to become the default button when it takes
    // focus, so Enter in the grid does not press the focused action.
    auto botao = [this, botoes](QPushButton*& ACampo, const char* ANome, const QString& ATexto) {
        ACampo = new QPushButton(ATexto, this);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->setAutoDefault(false);
        botoes->addWidget(ACampo);
    };
    botao(btnReenviar, "btnReenviar", QStringLiteral("Reenviar NFCe"));
    botao(btnReenviarTodas, "btnReenviarTodas", QStringLiteral("Reenviar Todas OFFline"));
    botao(BtnCancelarNFe, "BtnCancelarNFe", QStringLiteral("Cancelar Venda"));
    botao(BtnSituacaoSEFAZ, "BtnSituacaoSEFAZ", QStringLiteral("Situação NFC-e"));
    botao(btnReimprimir, "btnReimprimir", QStringLiteral("Reimprimir Venda..."));
    // The stretch pushes the exit button to the right end, apart from the actions.
    botoes->addStretch(1);
    botao(BtnSair, "BtnSair", QStringLiteral("Sair (Esc)"));
    layout->addLayout(botoes);
    connect(btnReenviar, &QPushButton::clicked, this, &TFrmManutencaoNFCePDV::btnReenviarClick);
    connect(btnReenviarTodas, &QPushButton::clicked, this, &TFrmManutencaoNFCePDV::btnReenviarTodasClick);
    connect(BtnCancelarNFe, &QPushButton::clicked, this, &TFrmManutencaoNFCePDV::BtnCancelarNFeClick);
    connect(BtnSituacaoSEFAZ, &QPushButton::clicked, this, &TFrmManutencaoNFCePDV::BtnSituacaoSEFAZClick);
    connect(btnReimprimir, &QPushButton::clicked, this, &TFrmManutencaoNFCePDV::btnReimprimirClick);
    connect(BtnSair, &QPushButton::clicked, this, &TfrmUniversal::actSairExecute);
    resize(900, 480);
}

TFrmManutencaoNFCePDV::~TFrmManutencaoNFCePDV() = default;

// Any type other than "PDV" takes the fiscal branch: Sql("SAT") and Sql("NFCE") both list
// V.TIPO_NF IN ('NFCE', 'SAT').
QString TFrmManutencaoNFCePDV::Sql(const QString& ATipoNF)
{
    // The type filter is one of two fixed texts; every value is bound. Which sales are listed, and
    // the words of the "Situação" column, are the sale's situation (VIEW_VENDAS_SITUACAO and its
    // line of VENDAS_SITUACOES): every sale the operator concluded, gave up, sent off-line, had
    // denied or cancelled on this register, never the sale still open on the screen. A mark an
    // older version left that holds nothing is listed as before, when something was sent.
    const QString tipo =
        ATipoNF == u"PDV" ? QStringLiteral("V.TIPO_NF = 'PDV'") : QStringLiteral("V.TIPO_NF IN ('NFCE', 'SAT')");
    return QStringLiteral("SELECT V.*, T.DESCRICAO AS SITUACAO_DESCRICAO FROM VENDAS V "
                          "JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO "
                          "JOIN VENDAS_SITUACOES T ON T.SITUACAO = S.SITUACAO WHERE ") +
           tipo +
           QStringLiteral(" AND S.SITUACAO NOT IN ('ABERTA', 'RASCUNHO', 'INUTILIZADA') "
                          "AND (S.SITUACAO <> 'OUTRA' OR COALESCE(V.NFE_TRANSMITIDO, '') <> '') "
                          "AND V.ID_CAIXA = :IDTERMINAL AND V.ID_USUARIO = :IDOPERADOR "
                          "ORDER BY V.CODIGO DESC, V.EMISSAO DESC, V.NUMERO_NOTAFISCAL DESC ");
}

void TFrmManutencaoNFCePDV::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfConsulta, QStringLiteral("FrmManutencaoNFCe"));
    // Abrir dereferences FQryNFe, so FormCreate must run before the window is first shown.
    FQryNFe = std::make_unique<QueryModel>(ConexaoDoPrograma());
    FQryNFe->setKeyColumn(QStringLiteral("CODIGO"));
    FQryNFe->setMoneyColumns({QStringLiteral("TOTAL_NF")});
    JvDBGrid1->setModel(FQryNFe.get());
    DesenharCelulaGrid(JvDBGrid1);
    // Without dmNFe, FOperacoes stays empty: cancel, situation and both resends then return at
    // once, and reprint can still print a non-fiscal receipt.
    if (!dmNFe)
        return;
    FOperacoes = std::make_unique<TOperacoesNFCe>(*dmNFe, TListaNFCe::Caixa);
    InstalarDialogosNFCe(*FOperacoes, this, FTerminal.FNaturezaFiscal);
}

void TFrmManutencaoNFCePDV::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // FMostrado limits the certificates, the warning and the loading to the first show; later
    // shows keep the list as it was.
    if (FMostrado)
        return;
    FMostrado = true;
    // A failure here is only shown: the list is still opened below.
    try {
        if (dmNFe)
            dmNFe->SetCertificados();
        if (FTerminal.FTipoVendaFiscal)
            TOperacoesNFCe::AvisarNumerosAbandonados();
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
    Abrir();
}

void TFrmManutencaoNFCePDV::Abrir()
{
    const bool fiscal = FTerminal.FTipoVendaFiscal;
    btnReenviar->setVisible(fiscal);
    // "Reenviar Todas" and the "(NFC-e)" title need the NFCE nature; a SAT fiscal terminal keeps
    // the title set earlier, "Vendas Emitidas" on the first opening.
    btnReenviarTodas->setVisible(fiscal && FTerminal.FNaturezaFiscal == u"NFCE");
    BtnSituacaoSEFAZ->setVisible(fiscal);
    if (fiscal && FTerminal.FNaturezaFiscal == u"NFCE")
        lblTitulo->setText(QStringLiteral("Vendas Emitidas (NFC-e)"));
    else if (!fiscal)
        lblTitulo->setText(QStringLiteral("Vendas Emitidas (PDV)"));
    FTipoNF = fiscal ? FTerminal.FNaturezaFiscal : QStringLiteral("PDV");
    // Without a user session the operator is 0, and the statement then lists only sales whose
    // ID_USUARIO is 0.
    FIDOperador = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    FIDTerminal = FTerminal.IDCaixa;
    try {
        if (FTerminal.NFCePreparaImpressora)
            FTerminal.NFCePreparaImpressora();
        FQryNFe->setQuery(Sql(FTipoNF));
        FQryNFe->param(QStringLiteral("IDTERMINAL")).setInteger(FIDTerminal);
        FQryNFe->param(QStringLiteral("IDOPERADOR")).setInteger(FIDOperador);
        FQryNFe->refresh();
        TUtilitarios::FormataCampo(FQryNFe.get());
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
        // Returning here skips the column layout, so the grid keeps the columns it had before the
        // failed read.
        return;
    }
    QStringList campos = Campos;
    QStringList titulos = Titulos;
    // A non-fiscal list shows the sale's CODIGO as "Venda" in place of the note number and drops
    // the three fiscal columns, leaving 6 of the 9.
    if (!fiscal) {
        campos[1] = QStringLiteral("CODIGO");
        titulos[1] = QStringLiteral("Venda");
        for (const char* oculto : {"MODELO", "NFE_TRANSMITIDO", "NFE_CHAVEACESSO"}) {
            const qsizetype i = campos.indexOf(QString::fromLatin1(oculto));
            campos.removeAt(i);
            titulos.removeAt(i);
        }
    }
    QHeaderView* h = JvDBGrid1->horizontalHeader();
    for (int i = 0; i < campos.size(); ++i)
        FQryNFe->setColumnTitle(campos.at(i), titulos.at(i));
    // V.* brings every column of VENDAS; each one not named in campos is hidden.
    for (int c = 0; c < FQryNFe->columnCount(); ++c)
        JvDBGrid1->setColumnHidden(c, !campos.contains(FQryNFe->columnName(c)));
    // Moving each field's section to position i makes the visual order follow campos; a field the
    // result lacks (index below 0) is skipped.
    for (int i = 0; i < campos.size(); ++i) {
        const int c = FQryNFe->columnIndex(campos.at(i));
        if (c >= 0)
            h->moveSection(h->visualIndex(c), i);
    }
    // Selecting the first row gives VendaAtual a current row without a click.
    if (FQryNFe->rowCount() > 0)
        JvDBGrid1->selectRow(0);
}

int TFrmManutencaoNFCePDV::VendaAtual() const
{
    const QModelIndex i = JvDBGrid1->currentIndex();
    // Without a current row the id is 0, which LerEscolhida takes as no sale and answers with its
    // warning.
    return i.isValid() ? FQryNFe->field(i.row(), QStringLiteral("CODIGO")).asInteger() : 0;
}

void TFrmManutencaoNFCePDV::BtnCancelarNFeClick()
{
    const std::optional<TVendaNFCe> venda = TVendaNFCe::LerEscolhida(VendaAtual(), windowTitle());
    if (!venda || !FOperacoes)
        return;
    // The right is checked after the sale was read, so a missing selection is told first.
    if (!PodeExcluir()) {
        TSistemaMensagens::Avisar(QStringLiteral("Você não tem permissão para executar esta operação."));
        return;
    }
    try {
        (void)FOperacoes->Cancelar(*venda);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e), QStringLiteral("Cancelamento"));
    }
    // The list is read again whatever the outcome, including a refusal or an error, so it shows
    // the sale's stored situation.
    Abrir();
}

void TFrmManutencaoNFCePDV::BtnSituacaoSEFAZClick()
{
    const std::optional<TVendaNFCe> venda = TVendaNFCe::LerEscolhida(VendaAtual(), windowTitle());
    // The environment and the XML file are checked before the authority is asked; each check tells
    // its own reason.
    if (!venda || !FOperacoes || FOperacoes->RecusarSemAmbiente() || !FOperacoes->VerificarArquivoXML(*venda))
        return;
    FOperacoes->MostrarSituacao(venda->NFE_ARQUIVO);
    // The loaded document is cleared so the engine does not carry it into the next operation.
    if (dmNFe)
        dmNFe->FisNFe1().NotasFiscais().Clear();
}

void TFrmManutencaoNFCePDV::btnReimprimirClick()
{
    if (!PodeImprimir())
        return;
    const int codigo = VendaAtual();
    // The sale is read again for the NFC-e branch; ReimprimirNFCe itself decides the cancelled
    // layout from the stored document, whatever flag is passed.
    if (!TVendaNFCe::LerEscolhida(codigo, windowTitle()))
        return;
    try {
        // A SAT terminal matches neither branch and prints nothing; a non-fiscal terminal without
        // CupomNaoFiscal prints nothing either.
        if (FTerminal.FTipoVendaFiscal && FTerminal.FNaturezaFiscal == u"NFCE" && FOperacoes) {
            const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(codigo);
            if (venda)
                FOperacoes->ReimprimirNFCe(*venda, venda->STATUS == u"CANCELADO");
        } else if (!FTerminal.FTipoVendaFiscal && FTerminal.CupomNaoFiscal) {
            FTerminal.CupomNaoFiscal(codigo);
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

void TFrmManutencaoNFCePDV::btnReenviarClick()
{
    const std::optional<TVendaNFCe> venda = TVendaNFCe::LerEscolhida(VendaAtual(), windowTitle());
    if (!venda || !FOperacoes)
        return;
    if (!PodeAlterar()) {
        TSistemaMensagens::Avisar(QStringLiteral("Você não tem permissão para executar esta operação."));
        return;
    }
    try {
        // On a terminal that is not NFC-e nothing is sent, yet the list is still read again below.
        if (FTerminal.FTipoVendaFiscal && FTerminal.FNaturezaFiscal == u"NFCE")
            (void)FOperacoes->Reenviar(*venda);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e), QStringLiteral("Documento Fiscal"));
    }
    Abrir();
}

void TFrmManutencaoNFCePDV::btnReenviarTodasClick()
{
    // Each unmet condition returns without a message, as the button is hidden on terminals that
    // fail them.
    if (!FOperacoes || !SessaoEmpresa || !FTerminal.FTipoVendaFiscal || FTerminal.FNaturezaFiscal != u"NFCE")
        return;
    if (!PodeAlterar()) {
        TSistemaMensagens::Avisar(QStringLiteral("Você não tem permissão para executar esta operação."));
        return;
    }
    try {
        (void)FOperacoes->ReenviarTodas(SessaoEmpresa->DadosEmpresa().EMPRESA);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e), QStringLiteral("Documento Fiscal"));
    }
    Abrir();
}
