/*
 * Edits the session company's bank accounts in the base register window and, in a group box, each
 * account's bank-slip settings row, held in a second buffer, QryBoleto, keyed by the account's
 * CODIGO. The application-wide focus signal drives the settings: entering the group posts the
 * edited account and opens or creates its settings row, and leaving the group posts that row and
 * reads it again. The save button validates, runs the framework's save, then posts the settings
 * row under the code DepoisDeSalvar recorded. FID follows the current stored account and feeds
 * QryBoleto's parameter, while FCarregandoInstrucoes keeps the memo and the INSTRUCOES field from
 * writing each other back.
 */
#include "finance/cadastros/TFrmCadContaCorrente.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"

namespace {

// Builds an edit bound to ABuffer's field ACampo. Upper case is on unless AMaiusculas is false, as
// for the code field.
TCampoTexto* Texto(QWidget* APai, const char* ANome, EditBuffer* ABuffer, const char* ACampo, bool AMaiusculas = true)
{
    auto* edicao = new TCampoTexto(APai);
    edicao->setObjectName(QString::fromLatin1(ANome));
    edicao->DefinirMaiusculas(AMaiusculas);
    edicao->Ligar(ABuffer, QString::fromLatin1(ACampo));
    return edicao;
}

// Disables the edit and returns it, so it can wrap Texto in one expression. The settings' bank,
// branch and account fields are filled from the account rather than typed.
TCampoTexto* SomenteLeitura(TCampoTexto* AEdicao)
{
    AEdicao->setEnabled(false);
    return AEdicao;
}

// Without a session company, the list filter and new rows use company 0.
int EmpresaDaSessao()
{
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

} // namespace

// QryBoleto is made on the program connection with this window as its parent.
TFrmCadContaCorrente::TFrmCadContaCorrente(QWidget* AOwner)
    : TfrmBaseCadastro(AOwner), QryBoleto(new EditBuffer(ConexaoDoPrograma(), this))
{
    setObjectName(QStringLiteral("FrmCadContaCorrente"));
    setWindowTitle(QStringLiteral("Cadastro de Conta Corrente"));
    // An account is its company's (its balance, movements and settlements are): the register
    // lists the session company's accounts only, as it creates them.
    QryCadastro->setSql(QStringLiteral("SELECT * FROM CONTA_CORRENTE\n"
                                       "WHERE EMPRESA = :EMPRESA AND ((%1) OR (%2))\n"
                                       "/*where*/\n"
                                       "ORDER BY CODIGO, BANCO, AGENCIA, CTA_CORRENTE")
                            .arg(CondicaoBuscaTexto(QStringLiteral("NOME_AGENCIA"), QStringLiteral("PROCURAR")),
                                 CondicaoBuscaTexto(QStringLiteral("NOME_CORRENTISTA"), QStringLiteral("PROCURAR"))));
    // EMPRESA is asked of the session on every open, not fixed once here.
    QryCadastro->setBeforeOpen(
        [](EditBuffer& ABuffer) { ABuffer.param(QStringLiteral("EMPRESA")).setInteger(EmpresaDaSessao()); });
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 60},
                         {QStringLiteral("BANCO"), QStringLiteral("Cod. Banco"), 80},
                         {QStringLiteral("AGENCIA"), QStringLiteral("Agência"), 80},
                         {QStringLiteral("CTA_CORRENTE"), QStringLiteral("Conta Corrente"), 110},
                         {QStringLiteral("NOME_CORRENTISTA"), QStringLiteral("Correntisa"), 240},
                         {QStringLiteral("NOME_AGENCIA"), QStringLiteral("Nome da Agência"), 180},
                         {QStringLiteral("SALDOINICIAL"), QStringLiteral("Saldo Inicial"), 100}});

    // The settings row is read and written by its key, one row per account.
    QryBoleto->setSql(QStringLiteral("SELECT * FROM CONTA_CORRENTE_BOLETO WHERE CODIGO = :CODIGO"));
    QryBoleto->setTable(QStringLiteral("CONTA_CORRENTE_BOLETO"), QStringLiteral("CODIGO"));
    // FID is read only when the buffer opens, so QryBoleto must be closed and opened again after
    // FID changes, as AbrirBoletoConfigurar does.
    QryBoleto->setBeforeOpen([this](EditBuffer& ABoleto) { ABoleto.param(QStringLiteral("CODIGO")).setInteger(FID); });
    // Sets only a new settings row's company and timestamps; the rest is written by
    // PreencherBoletoConfigurar.
    QryBoleto->setNewRecord([](EditBuffer& ABoleto) {
        ABoleto.setValue(QStringLiteral("EMPRESA"), EmpresaDaSessao());
        ABoleto.setValue(QStringLiteral("DATA_CRIACAO"), Clock::now());
        ABoleto.setValue(QStringLiteral("DATA_ATUALIZACAO"), Clock::now());
    });

    QWidget* area = AreaCadastro();
    auto* principal = new QVBoxLayout(area);
    auto* layout = new QGridLayout;
    principal->addLayout(layout);
    // The code is shown but never typed: no upper-case conversion, read-only, and skipped by the
    // focus chain.
    edtCodigo = Texto(area, "edtCodigo", QryCadastro, "CODIGO", false);
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtBanco = new TEditCodigoPesquisa(ConexaoDoPrograma(), area);
    edtBanco->setObjectName(QStringLiteral("edtBanco"));
    edtBanco->DefinirBusca(QStringLiteral("SELECT * FROM CAD_BANCOS WHERE CODIGO = :CODIGO"), QStringLiteral("NOME"));
    TConfigPesquisa pesquisa;
    pesquisa.Sql = QStringLiteral("SELECT CODIGO, NOME FROM CAD_BANCOS");
    pesquisa.Ordem = QStringLiteral("NOME");
    pesquisa.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Nº do Banco")},
                       {QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true, QString(), 300}};
    pesquisa.CampoRetorno = QStringLiteral("CODIGO");
    edtBanco->DefinirPesquisa(pesquisa);
    // The search's CampoRetorno is CODIGO, and Ligar binds the edit to the account's BANCO field.
    edtBanco->Ligar(QryCadastro, QStringLiteral("BANCO"));
    edtAgencia = Texto(area, "edtAgencia", QryCadastro, "AGENCIA");
    edtAgenciaDig = Texto(area, "edtAgenciaDig", QryCadastro, "AGENCIA_DIG");
    edtContaCorrente = Texto(area, "edtContaCorrente", QryCadastro, "CTA_CORRENTE");
    edtContaCorrenteDig = Texto(area, "edtContaCorrenteDig", QryCadastro, "CTA_CORRENTE_DIG");
    edtCorrentista = Texto(area, "edtCorrentista", QryCadastro, "NOME_CORRENTISTA");
    edtNomeAgencia = Texto(area, "edtNomeAgencia", QryCadastro, "NOME_AGENCIA");
    edtContato = Texto(area, "edtContato", QryCadastro, "CONTATO");
    edtFone = Texto(area, "edtFone", QryCadastro, "FONE");
    rgAtivo = new TCampoOpcoes(QStringLiteral("Ativo"), area);
    rgAtivo->setObjectName(QStringLiteral("rgAtivo"));
    rgAtivo->DefinirColunas(2);
    rgAtivo->AdicionarItem(QStringLiteral("Sim"), QStringLiteral("SIM"));
    rgAtivo->AdicionarItem(QStringLiteral("Não"), QStringLiteral("NAO"));
    rgAtivo->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    edtSaldoInicial = new TCampoNumero(area);
    edtSaldoInicial->setObjectName(QStringLiteral("edtSaldoInicial"));
    edtSaldoInicial->DefinirFormato(QStringLiteral("#,##0.00"));
    edtSaldoInicial->Ligar(QryCadastro, QStringLiteral("SALDOINICIAL"));

    auto rotulo = [area](const char* ATexto) { return new QLabel(QString::fromUtf8(ATexto), area); };
    layout->addWidget(rotulo("Código:"), 0, 0);
    layout->addWidget(edtCodigo, 0, 1);
    layout->addWidget(rotulo("Banco"), 1, 0);
    layout->addWidget(edtBanco, 1, 1, 1, 3);
    layout->addWidget(rotulo("Agência / Dígito"), 2, 0);
    layout->addWidget(edtAgencia, 2, 1);
    layout->addWidget(edtAgenciaDig, 2, 2);
    layout->addWidget(rotulo("Conta Corrente / Dígito"), 3, 0);
    layout->addWidget(edtContaCorrente, 3, 1);
    layout->addWidget(edtContaCorrenteDig, 3, 2);
    layout->addWidget(rotulo("Correntista da Conta (Seu nome ou nome da empresa)"), 4, 0);
    layout->addWidget(edtCorrentista, 4, 1, 1, 3);
    layout->addWidget(rotulo("Nome da Agência"), 5, 0);
    layout->addWidget(edtNomeAgencia, 5, 1, 1, 3);
    layout->addWidget(rotulo("Gerente da Conta"), 6, 0);
    layout->addWidget(edtContato, 6, 1);
    layout->addWidget(rotulo("Fone da Agência"), 6, 2);
    layout->addWidget(edtFone, 6, 3);
    layout->addWidget(rotulo("Saldo Inicial:"), 7, 0);
    layout->addWidget(edtSaldoInicial, 7, 1);
    layout->addWidget(rgAtivo, 7, 2, 1, 2);
    CriarGrupoBoleto(area);
    principal->addWidget(GroupBoxBoleto);

    // On each move in the account list, FID follows the current stored row, or becomes 0 when the
    // buffer has no CODIGO field. A settings row is closed when neither buffer is editing, so it
    // is reopened for the account now shown.
    connect(QryCadastro, &EditBuffer::currentChanged, this, [this] {
        // A new row has no code yet: FID stays the last account's until the row is stored.
        if (QryCadastro->state() != EditBuffer::State::Insert)
            FID = QryCadastro->hasField(QStringLiteral("CODIGO")) ? QryCadastro->field(QStringLiteral("CODIGO")).asInteger()
                                                                 : 0;
        if (!QryCadastro->isEditing() && !QryBoleto->isEditing())
            QryBoleto->close();
    });
    // The handle is kept so the destructor can break this connection. Focus moves anywhere in the
    // application reach FocoMudou, which keeps only those inside this window.
    FConexaoFoco = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* AAgora) { FocoMudou(AAgora); });
}

TFrmCadContaCorrente::~TFrmCadContaCorrente()
{
    // The children go before this object: no focus move may reach a half-destroyed window.
    disconnect(FConexaoFoco);
}

void TFrmCadContaCorrente::CriarGrupoBoleto(QWidget* APai)
{
    GroupBoxBoleto = new QGroupBox(QStringLiteral("Configurar Boleto Bancário"), APai);
    GroupBoxBoleto->setObjectName(QStringLiteral("GroupBoxBoleto"));
    auto* layout = new QFormLayout(GroupBoxBoleto);
    QWidget* g = GroupBoxBoleto;
    edtBoletoBanco = new TCampoNumero(g);
    edtBoletoBanco->setObjectName(QStringLiteral("edtBoletoBanco"));
    edtBoletoBanco->DefinirFormato(QStringLiteral("0"));
    edtBoletoBanco->Ligar(QryBoleto, QStringLiteral("BANCO"));
    edtBancoNome = SomenteLeitura(Texto(g, "edtBancoNome", QryBoleto, "BANCONOME"));
    edtBoletoAgencia = SomenteLeitura(Texto(g, "edtBoletoAgencia", QryBoleto, "AGENCIA"));
    edtAgenciaDigito = SomenteLeitura(Texto(g, "edtAgenciaDigito", QryBoleto, "AGENCIADIGITO"));
    edtCedenteCodigo = SomenteLeitura(Texto(g, "edtCedenteCodigo", QryBoleto, "CEDENTECODIGO"));
    edtDigito = SomenteLeitura(Texto(g, "edtDigito", QryBoleto, "DIGITO"));
    edtNomeCedente = Texto(g, "edtNomeCedente", QryBoleto, "NOME_CEDENTE");
    edtNomeCedente->setToolTip(QStringLiteral("Nome de sua empresa (sairá no topo do boleto)"));
    edtCarteira = Texto(g, "edtCarteira", QryBoleto, "CARTEIRA");
    edtConvenio = Texto(g, "edtConvenio", QryBoleto, "CONVENIO");
    edtNossoNumero = new TCampoNumero(g);
    edtNossoNumero->setObjectName(QStringLiteral("edtNossoNumero"));
    edtNossoNumero->DefinirFormato(QStringLiteral("0"));
    edtNossoNumero->Ligar(QryBoleto, QStringLiteral("PROXIMONOSSONUMERO"));
    rgTipoInscricao = new TCampoOpcoes(QStringLiteral("Sua Inscrição:"), g);
    rgTipoInscricao->setObjectName(QStringLiteral("rgTipoInscricao"));
    rgTipoInscricao->DefinirColunas(2);
    rgTipoInscricao->AdicionarItem(QStringLiteral("Jurídica"), QStringLiteral("CNPJ"));
    rgTipoInscricao->AdicionarItem(QStringLiteral("Física"), QStringLiteral("CPF"));
    rgTipoInscricao->Ligar(QryBoleto, QStringLiteral("TIPOINSCRICAO"));
    rgExportar = new TCampoOpcoes(QStringLiteral("Ao exportar boletos gerar arquivo:"), g);
    rgExportar->setObjectName(QStringLiteral("rgExportar"));
    rgExportar->DefinirColunas(3);
    rgExportar->AdicionarItem(QStringLiteral("&PDF - Adobe Reader"), QStringLiteral("pdf"));
    rgExportar->AdicionarItem(QStringLiteral("&RTF - Microsoft Word"), QStringLiteral("rtf"));
    rgExportar->AdicionarItem(QStringLiteral("&HTML - Formato internet"), QStringLiteral("htm"));
    rgExportar->Ligar(QryBoleto, QStringLiteral("EXPORTAR"));
    memoInstrucoes = new QPlainTextEdit(g);
    memoInstrucoes->setObjectName(QStringLiteral("memoInstrucoes"));
    memoInstrucoes->setTabChangesFocus(true);
    memoInstrucoes->setMaximumHeight(70);
    // Typing writes the memo into INSTRUCOES, with empty text stored as NULL. Changes made while
    // loading, or while the row is not being edited, are ignored.
    connect(memoInstrucoes, &QPlainTextEdit::textChanged, this, [this] {
        if (FCarregandoInstrucoes || !QryBoleto->isEditing())
            return;
        const QString texto = memoInstrucoes->toPlainText();
        QryBoleto->setValue(QStringLiteral("INSTRUCOES"), texto.isEmpty() ? QVariant() : QVariant(texto));
    });
    // Both a move and a state change reload the memo, so it follows the current row and turns
    // read-only outside editing.
    connect(QryBoleto, &EditBuffer::currentChanged, this, &TFrmCadContaCorrente::CarregarInstrucoes);
    connect(QryBoleto, &EditBuffer::stateChanged, this, &TFrmCadContaCorrente::CarregarInstrucoes);

    auto* banco = new QHBoxLayout;
    banco->addWidget(edtBoletoBanco);
    banco->addWidget(edtBancoNome, 1);
    auto* agencia = new QHBoxLayout;
    agencia->addWidget(edtBoletoAgencia, 1);
    agencia->addWidget(edtAgenciaDigito);
    auto* conta = new QHBoxLayout;
    conta->addWidget(edtCedenteCodigo, 1);
    conta->addWidget(edtDigito);
    layout->addRow(QStringLiteral("Banco"), banco);
    layout->addRow(QStringLiteral("Agência"), agencia);
    layout->addRow(QStringLiteral("Código Cedente (C/C)"), conta);
    layout->addRow(QStringLiteral("Nome do Cedente"), edtNomeCedente);
    layout->addRow(QStringLiteral("Carteira"), edtCarteira);
    layout->addRow(QStringLiteral("Convênio"), edtConvenio);
    layout->addRow(QStringLiteral("Nosso número"), edtNossoNumero);
    layout->addRow(rgTipoInscricao);
    layout->addRow(rgExportar);
    layout->addRow(QStringLiteral("Instruções"), memoInstrucoes);
}

// The flag is raised around setPlainText so the textChanged handler does not write the loaded text
// back into the row.
void TFrmCadContaCorrente::CarregarInstrucoes()
{
    FCarregandoInstrucoes = true;
    // With the buffer closed, or with neither a current row nor an edit, the memo is emptied.
    const QString texto = QryBoleto->isOpen() && (QryBoleto->hasCurrent() || QryBoleto->isEditing())
                              ? QryBoleto->field(QStringLiteral("INSTRUCOES")).asString()
                              : QString();
    // The memo is replaced only when its text differs, which spares the cursor from being reset
    // when it already holds the field's text.
    if (memoInstrucoes->toPlainText() != texto)
        memoInstrucoes->setPlainText(texto);
    memoInstrucoes->setReadOnly(!QryBoleto->isEditing());
    FCarregandoInstrucoes = false;
}

// Runs a focus-driven step and reports any std::exception through TratarErro under the step's
// name, instead of letting it leave the signal handler.
template <class F>
void TFrmCadContaCorrente::Passo(const char* AContexto, F&& APasso)
{
    try {
        APasso();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QString::fromLatin1(AContexto));
    }
}

void TFrmCadContaCorrente::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CONTA_CORRENTE");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME_CORRENTISTA");
    FCampoStatus = QStringLiteral("ATIVO");
}

// Focus moves to the failing field before the throw, so the cursor lands where the correction is
// needed. A BANCO that is NULL, 0 or negative fails.
bool TFrmCadContaCorrente::ValidarCampos()
{
    if (QryCadastro->field(QStringLiteral("NOME_CORRENTISTA")).asString().trimmed().isEmpty()) {
        edtCorrentista->setFocus(Qt::OtherFocusReason);
        throw InvalidArgumentError(QStringLiteral("O nome do correntista não pode estar vazio."));
    }
    const Field banco = QryCadastro->field(QStringLiteral("BANCO"));
    if (banco.isNull() || banco.asInteger() <= 0) {
        edtBanco->CaixaCodigo()->setFocus(Qt::OtherFocusReason);
        throw InvalidArgumentError(QStringLiteral("O código do banco não pode estar vazio."));
    }
    return TfrmBaseCadastro::ValidarCampos();
}

// SALDO starts at 0 here; on insert, AntesDeSalvar then sets it to the opening balance.
void TFrmCadContaCorrente::QryCadastroNewRecord()
{
    QryCadastro->setValue(QStringLiteral("EMPRESA"), EmpresaDaSessao());
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    QryCadastro->setValue(QStringLiteral("DATA_CRIACAO"), Clock::now());
    QryCadastro->setValue(QStringLiteral("DATA_ATUALIZACAO"), Clock::now());
    QryCadastro->setValue(QStringLiteral("DATA"), Clock::today());
    QryCadastro->setValue(QStringLiteral("SALDOINICIAL"), 0);
    QryCadastro->setValue(QStringLiteral("SALDO"), 0);
}

// Only an insert copies SALDOINICIAL into SALDO; for example, opening 500 stores SALDO 500. An
// existing account's SALDO is not touched here.
void TFrmCadContaCorrente::AntesDeSalvar()
{
    if (QryCadastro->state() == EditBuffer::State::Insert)
        QryCadastro->setValue(QStringLiteral("SALDO"), QryCadastro->value(QStringLiteral("SALDOINICIAL")));
}

// Records the stored account's code for SalvarContaEBoleto, which resets it to 0 before the
// framework's save. It stays 0 when that save never reaches this hook.
void TFrmCadContaCorrente::DepoisDeSalvar()
{
    FContaSalva = QryCadastro->field(QStringLiteral("CODIGO")).asInteger();
}

void TFrmCadContaCorrente::FocoMudou(QWidget* AAgora)
{
    // Only moves inside this window count (a message box or a search dialog is no leaving).
    if (AAgora == nullptr || AAgora->window() != window())
        return;
    // FNoGrupo remembers whether focus was already inside the group, so only crossing the group's
    // edge runs a step. Moving between two fields of the group does nothing.
    const bool dentro = GroupBoxBoleto->isAncestorOf(AAgora);
    if (dentro && !FNoGrupo) {
        // The flag is set before the step runs, so a failing step still counts as entered and is
        // not run again until focus leaves and comes back.
        FNoGrupo = true;
        Passo("AbrirBoletoConfigurar", [this] { AbrirBoletoConfigurar(); });
    } else if (!dentro && FNoGrupo) {
        FNoGrupo = false;
        Passo("SairBoletoConfigurar", [this] { SairBoletoConfigurar(); });
    }
}

void TFrmCadContaCorrente::AbrirBoletoConfigurar()
{
    // A new account has no CODIGO until it is posted, and the settings row is keyed by it. The
    // account is therefore posted first and FID taken from it, so QryBoleto opens for that
    // account.
    if (QryCadastro->isEditing()) {
        if (!ValidarCampos())
            return;
        const bool inserindo = QryCadastro->state() == EditBuffer::State::Insert;
        // This post does not go through the framework's save, so AntesDeSalvar is called here and
        // a new account still starts with SALDO equal to its opening balance.
        if (inserindo)
            AntesDeSalvar();
        QryCadastro->post();
        FID = QryCadastro->field(QStringLiteral("CODIGO")).asInteger();
        // The account stays in the framework's editing: its save writes what else changes.
        QryCadastro->edit();
    }
    try {
        // A row already being edited is kept as it is, so entering the group again does not throw
        // away typed settings.
        if (QryBoleto->isEditing())
            return;
        QryBoleto->close();
        QryBoleto->open();
        // An existing row is edited. Otherwise a new row is filled from the account, posted at
        // once and put back in editing, so an account whose group is entered gets a stored
        // settings row.
        if (!QryBoleto->isEmpty()) {
            QryBoleto->edit();
            return;
        }
        QryBoleto->insert();
        PreencherBoletoConfigurar();
        PostarBoletoConfigurar();
        QryBoleto->edit();
    } catch (const std::exception&) {
        QryBoleto->cancel();
        throw;
    }
}

void TFrmCadContaCorrente::PreencherBoletoConfigurar()
{
    const Field banco = QryCadastro->field(QStringLiteral("BANCO"));
    QryBoleto->setValue(QStringLiteral("BANCO"), banco.value());
    // The bank name comes from the search edit when it found one, else from CAD_BANCOS. When both
    // give nothing, BANCONOME is NULL.
    QString nomeBanco = edtBanco->Encontrado() ? edtBanco->Nome() : QString();
    if (nomeBanco.isEmpty() && !banco.isNull()) {
        Query q(ConexaoDoPrograma(), QStringLiteral("SELECT NOME FROM CAD_BANCOS WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(banco.asInteger());
        q.open();
        if (!q.eof())
            nomeBanco = q.field(QStringLiteral("NOME")).asString();
    }
    QryBoleto->setValue(QStringLiteral("BANCONOME"), nomeBanco.isEmpty() ? QVariant() : QVariant(nomeBanco));
    QryBoleto->setValue(QStringLiteral("AGENCIA"), QryCadastro->value(QStringLiteral("AGENCIA")));
    QryBoleto->setValue(QStringLiteral("AGENCIADIGITO"), QryCadastro->value(QStringLiteral("AGENCIA_DIG")));
    QryBoleto->setValue(QStringLiteral("CEDENTECODIGO"), QryCadastro->value(QStringLiteral("CTA_CORRENTE")));
    QryBoleto->setValue(QStringLiteral("DIGITO"), QryCadastro->value(QStringLiteral("CTA_CORRENTE_DIG")));
    QryBoleto->setValue(QStringLiteral("NOME_CEDENTE"), QryCadastro->value(QStringLiteral("NOME_CORRENTISTA")));
    QryBoleto->setValue(QStringLiteral("TIPOINSCRICAO"), QStringLiteral("CNPJ"));
    QryBoleto->setValue(QStringLiteral("EXPORTAR"), QStringLiteral("pdf"));
    QryBoleto->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    QryBoleto->setValue(QStringLiteral("CARTEIRA"), QStringLiteral("0"));
    const QString cnpj = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().CNPJ : QString();
    QryBoleto->setValue(QStringLiteral("CNPJ_CEDENTE"), cnpj.isEmpty() ? QVariant() : QVariant(cnpj));
}

// FID must be above 0 even when ACodigoConta is given. Without ACodigoConta the current account's
// CODIGO is used, and a NULL one is refused.
void TFrmCadContaCorrente::PostarBoletoConfigurar(int ACodigoConta)
{
    if (FID <= 0)
        throw InvalidOperationError(QStringLiteral("Erro ao gravar configurações de boleto"));
    const Field codigo = QryCadastro->field(QStringLiteral("CODIGO"));
    if (ACodigoConta <= 0 && codigo.isNull())
        throw InvalidOperationError(QStringLiteral("Código do cadastro principal não disponível."));
    const int conta = ACodigoConta > 0 ? ACodigoConta : codigo.asInteger();
    // The row's CODIGO is written on insert or when it differs; for example, ACodigoConta 7 on a
    // row holding 5 rewrites it to 7.
    if (QryBoleto->state() == EditBuffer::State::Insert || QryBoleto->field(QStringLiteral("CODIGO")).asInteger() != conta)
        QryBoleto->setValue(QStringLiteral("CODIGO"), conta);
    QryBoleto->setValue(QStringLiteral("DATA_ATUALIZACAO"), Clock::now());
    QryBoleto->post();
}

void TFrmCadContaCorrente::SairBoletoConfigurar()
{
    // An open row is refreshed after leaving the group whether or not it was edited; a closed
    // buffer stays closed.
    if (QryBoleto->isEditing())
        PostarBoletoConfigurar();
    if (QryBoleto->isOpen())
        QryBoleto->refresh();
}

void TFrmCadContaCorrente::SalvarContaEBoleto()
{
    // Validation runs first with ACancelar false: an invalid account keeps both buffers' edits,
    // and the framework's save is not called.
    if (QryCadastro->isEditing()) {
        try {
            if (!ValidarCampos())
                return;
        } catch (const std::exception& e) {
            // The input stays for a correction.
            ExibirErroSalvar(e, false);
            return;
        }
    }
    // The framework's save reads the list again; the account saved is the one DepoisDeSalvar saw.
    FContaSalva = 0;
    TfrmBaseCadastro::btnSalvarClick();
    try {
        // Posted only when DepoisDeSalvar ran (FContaSalva above 0) or the account is no longer
        // being edited. A failed save that leaves the account in editing also leaves the settings
        // row unposted, so both can be tried again.
        if (QryBoleto->isEditing() && (FContaSalva > 0 || !QryCadastro->isEditing()))
            PostarBoletoConfigurar(FContaSalva);
    } catch (const std::exception& e) {
        // A settings failure cancels both edits through ExibirErroSalvar and returns the window to
        // browsing.
        ExibirErroSalvar(e);
    }
}

void TFrmCadContaCorrente::ExibirErroSalvar(const std::exception& AErro, bool ACancelar)
{
    if (ACancelar) {
        if (QryCadastro->isEditing())
            QryCadastro->cancel();
        if (QryBoleto->isEditing())
            QryBoleto->cancel();
    }
    // TClassificacaoErro::Mensagem turns the exception into the text shown after the prefix.
    TSistemaMensagens::Erro(QStringLiteral("Erro ao salvar: ") + TClassificacaoErro::Mensagem(AErro));
    // Once the account is out of editing, whether cancelled or not, the window goes back to
    // browsing unless it is already there.
    if (!QryCadastro->isEditing() && EstadoAtual() != TEstadoFormulario::efNavegacao)
        Logica().VoltarNavegacao();
}

void TFrmCadContaCorrente::btnSalvarClick()
{
    SalvarContaEBoleto();
}

void TFrmCadContaCorrente::btnCancelarClick()
{
    // The framework's cancel runs first. The settings edit is dropped only when that cancel took
    // the account out of editing, so a cancel that is declined keeps both edits.
    TfrmBaseCadastro::btnCancelarClick();
    if (!QryCadastro->isEditing() && QryBoleto->isEditing())
        QryBoleto->cancel();
}

void TFrmCadContaCorrente::btnExcluirClick()
{
    // Movements join their account in every list: an account that has them is deactivated, not
    // deleted.
    if (!QryCadastro->isEditing() && QryCadastro->hasCurrent()) {
        // The query stops at the first movement and counts movements in any state, pending or
        // effective. A delete pressed during an edit skips this check and goes straight to the
        // framework.
        Query q(ConexaoDoPrograma(),
                QStringLiteral("SELECT FIRST 1 1 AS TEM FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(QryCadastro->field(QStringLiteral("CODIGO")).asInteger());
        q.open();
        if (!q.eof()) {
            TSistemaMensagens::Informar(
                QStringLiteral("Esta conta possui movimentações e não pode ser excluída. Desative-a."));
            return;
        }
    }
    TfrmBaseCadastro::btnExcluirClick();
}
