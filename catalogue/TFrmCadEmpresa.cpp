/*
 * A modal dialog that registers one new company as a single inserted CONFIG_EMPRESAS row. The edit
 * buffer is opened on the key -1 and then put into insert. Its new-record callback fills the
 * TCadEmpresaNova defaults and regime 1, and every field widget is bound to one buffer column.
 * Lookups (CNPJ, CEP, city) and checks go through TRegrasParte and write straight into the buffer.
 * Gravar validates the document, the state registration and the e-mail, then posts and keeps the
 * stored EMPRESA. Cancel, Escape or closing the window cancels the buffer.
 */
#include "catalogue/TFrmCadEmpresa.h"

#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/TCadEmpresaNova.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/partes/TRegrasParte.h"
#include "catalogue/partes/TSaidaCampos.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TTratamentoErros.h"
#include "platform/db/EditBuffer.h"
#include "platform/ui/Aparencia.h"

// Points to the most recently built dialog. The destructor clears it only while it still points to
// that instance, so destroying an older dialog leaves a newer one's pointer in place.
TFrmCadEmpresa* FrmCadEmpresa = nullptr;

namespace {

// The column holds the document for both types. For a person (TIPO 'FISICA') it holds a CPF under
// the same column name; only the label and the check change.
const QString kDocumento = QStringLiteral("CNPJ");

// The look-up messages of this dialog: unknown city and failures as warnings titled "Atenção".
const TAvisosConsulta kAvisos {true, true};
// The CONFIG_EMPRESAS columns given to the CNPJ look-up for the document, the name and the phone.
const TColunasParte kColunas {QStringLiteral("CNPJ"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("TELEFONE")};

} // namespace

TFrmCadEmpresa::TFrmCadEmpresa(Connection& AConexao, QWidget* AOwner)
    : QDialog(AOwner), FConexao(AConexao), FBuffer(new EditBuffer(AConexao, this))
{
    FrmCadEmpresa = this;
    setObjectName(QStringLiteral("FrmCadEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro Empresa Nova"));
    setFont(FonteSegoeUI());
    setSizeGripEnabled(false);

    FBuffer->setSql(QStringLiteral("SELECT * FROM CONFIG_EMPRESAS\nWHERE EMPRESA=:EMPRESA"));
    FBuffer->setTable(QStringLiteral("CONFIG_EMPRESAS"), QStringLiteral("EMPRESA"));
    // Opened on -1 so the dialog starts from the table's columns; the row itself comes from
    // insert() at the end of the constructor.
    FBuffer->param(QStringLiteral("EMPRESA")).setInteger(-1);
    // Runs when insert() creates the record. Regime 1 matches the first item of RegimeTributario,
    // "Simples Nacional".
    FBuffer->setNewRecord([this](EditBuffer& ABuffer) {
        TCadEmpresaNova::Aplicar(FConexao, ABuffer);
        ABuffer.setValue(QStringLiteral("REGIME_TRIB"), 1);
    });
    FBuffer->open();

    auto* layout = new QVBoxLayout(this);
    TipoCliente = new TCampoOpcoes(QStringLiteral("Tipo de Cadastro"), this);
    TipoCliente->setObjectName(QStringLiteral("TipoCliente"));
    TipoCliente->DefinirColunas(2);
    TipoCliente->AdicionarItem(QStringLiteral("Juridica"), QStringLiteral("JURIDICA"));
    TipoCliente->AdicionarItem(QStringLiteral("Física"), QStringLiteral("FISICA"));
    // Fisica() compares TIPO with "FISICA", so the item values must keep exactly these spellings.
    TipoCliente->Ligar(FBuffer, QStringLiteral("TIPO"));
    layout->addWidget(TipoCliente);

    auto* formulario = new QFormLayout;
    edtEmpresa = Texto(QStringLiteral("edtEmpresa"), QStringLiteral("EMPRESA"));
    // Not editable; btnGravarClick reads this column back after the post as the saved company
    // code.
    edtEmpresa->setEnabled(false);
    edtEmpresa->setToolTip(QStringLiteral("Código da empresa ou filial (código 1 sempre será empresa matriz)"));
    formulario->addRow(QStringLiteral("ID Empresa"), edtEmpresa);
    edtRazaoSocial = Texto(QStringLiteral("edtRazaoSocial"), QStringLiteral("RAZAO_SOCIAL"));
    formulario->addRow(QStringLiteral("Razão Social"), edtRazaoSocial);
    edtNomeFantasia = Texto(QStringLiteral("edtNomeFantasia"), QStringLiteral("NOME_FANTASIA"));
    formulario->addRow(QStringLiteral("Nome fantasia:"), edtNomeFantasia);
    lblCNPJ = new QLabel(QStringLiteral("CNPJ"), this);
    lblCNPJ->setObjectName(QStringLiteral("lblCNPJ"));
    auto* linhaCNPJ = new QHBoxLayout;
    EditCNPJ = Texto(QStringLiteral("EditCNPJ"), kDocumento);
    btnCNPJ = new QPushButton(QStringLiteral("Consultar CNPJ"), this);
    btnCNPJ->setObjectName(QStringLiteral("btnCNPJ"));
    // NoFocus keeps the look-up buttons out of the focus chain, so Enter (which moves to the next
    // child in eventFilter) and Tab pass over them.
    btnCNPJ->setFocusPolicy(Qt::NoFocus);
    // With autoDefault off on every button, none becomes the dialog's default button that Enter
    // would press.
    btnCNPJ->setAutoDefault(false);
    linhaCNPJ->addWidget(EditCNPJ);
    linhaCNPJ->addWidget(btnCNPJ);
    formulario->addRow(lblCNPJ, linhaCNPJ);
    edtIE = Texto(QStringLiteral("edtIE"), QStringLiteral("INSC_ESTADUAL"));
    formulario->addRow(QStringLiteral("I.E."), edtIE);
    edtIM = Texto(QStringLiteral("edtIM"), QStringLiteral("INSC_MUNICIPAL"));
    formulario->addRow(QStringLiteral("I.M."), edtIM);
    edtCNAE = Texto(QStringLiteral("edtCNAE"), QStringLiteral("ATIVIDADE_CNAE"));
    formulario->addRow(QStringLiteral("CNAE"), edtCNAE);
    auto* linhaCEP = new QHBoxLayout;
    edtCEP = Texto(QStringLiteral("edtCEP"), QStringLiteral("END_CEP"));
    btnBuscarCEP = new QPushButton(QStringLiteral("Buscar CEP"), this);
    btnBuscarCEP->setObjectName(QStringLiteral("btnBuscarCEP"));
    btnBuscarCEP->setFocusPolicy(Qt::NoFocus);
    btnBuscarCEP->setAutoDefault(false);
    linhaCEP->addWidget(edtCEP);
    linhaCEP->addWidget(btnBuscarCEP);
    formulario->addRow(QStringLiteral("CEP"), linhaCEP);
    edtEndereco = Texto(QStringLiteral("edtEndereco"), QStringLiteral("END_ENDERECO"));
    formulario->addRow(QStringLiteral("Endereço"), edtEndereco);
    edtNumero = Texto(QStringLiteral("edtNumero"), QStringLiteral("END_NUMERO"));
    formulario->addRow(QStringLiteral("Número"), edtNumero);
    edtComplemento = Texto(QStringLiteral("edtComplemento"), QStringLiteral("END_COMPLEMENTO"));
    formulario->addRow(QStringLiteral("Complemento"), edtComplemento);
    edtBairro = Texto(QStringLiteral("edtBairro"), QStringLiteral("END_BAIRRO"));
    formulario->addRow(QStringLiteral("Bairro"), edtBairro);
    // The city search. When it reports Pesquisado, PreencherMunicipio copies the chosen city into
    // the buffer, which is where the read-only UF gets its value.
    IDBEditDialog1 = new TEditCodigoPesquisa(AConexao, this);
    IDBEditDialog1->setObjectName(QStringLiteral("IDBEditDialog1"));
    TRegrasParte::ConfigurarCidade(*IDBEditDialog1);
    IDBEditDialog1->Ligar(FBuffer, QStringLiteral("END_IDCIDADE"));
    formulario->addRow(QStringLiteral("Cód. Cidade [IBGE] | Cidade"), IDBEditDialog1);
    // Filled from the city.
    edtUF = Texto(QStringLiteral("edtUF"), QStringLiteral("END_UF"), 2);
    edtUF->setEnabled(false);
    auto* rotuloUF = new QLabel(QStringLiteral("&UF"), this);
    rotuloUF->setBuddy(edtUF);
    formulario->addRow(rotuloUF, edtUF);
    edtFone = Texto(QStringLiteral("edtFone"), QStringLiteral("TELEFONE"));
    formulario->addRow(QStringLiteral("Fone"), edtFone);
    edtSite = Texto(QStringLiteral("edtSite"), QStringLiteral("SITE"));
    // The site and the e-mail keep lower case, overriding the upper case that Texto sets on every
    // field.
    edtSite->DefinirMaiusculas(false);
    edtSite->DefinirMinusculas(true);
    formulario->addRow(QStringLiteral("Site da Empresa"), edtSite);
    edtEmail = Texto(QStringLiteral("edtEmail"), QStringLiteral("EMAIL"));
    edtEmail->DefinirMaiusculas(false);
    edtEmail->DefinirMinusculas(true);
    formulario->addRow(QStringLiteral("E - mail da Empresa"), edtEmail);
    auto* linhaLogo = new QHBoxLayout;
    ImgLogo = new QLabel(this);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    // CarregarLogo scales the preview to this fixed size and keeps the aspect ratio, so a 320x60
    // image shows as 160x30.
    ImgLogo->setFixedSize(160, 60);
    ImgLogo->setFrameShape(QFrame::StyledPanel);
    ImgLogo->setAlignment(Qt::AlignCenter);
    BtnLogoRelatorios = new QPushButton(QStringLiteral("Carregar..."), this);
    BtnLogoRelatorios->setObjectName(QStringLiteral("BtnLogoRelatorios"));
    BtnLogoRelatorios->setAutoDefault(false);
    linhaLogo->addWidget(ImgLogo);
    linhaLogo->addWidget(BtnLogoRelatorios);
    linhaLogo->addStretch();
    formulario->addRow(QStringLiteral("Logo na NF-e"), linhaLogo);
    layout->addLayout(formulario);

    RegimeTributario = new TCampoOpcoes(QStringLiteral("Regime Tributário"), this);
    RegimeTributario->setObjectName(QStringLiteral("RegimeTributario"));
    RegimeTributario->AdicionarItem(QStringLiteral("1 - Simples Nacional"), 1);
    RegimeTributario->AdicionarItem(QStringLiteral("2 - Simples Nacional - excesso de sublimite da receita bruta"), 2);
    RegimeTributario->AdicionarItem(QStringLiteral("3 - Regime Normal"), 3);
    // The stored values are the integers 1 to 3, and the new-record callback starts on 1.
    RegimeTributario->Ligar(FBuffer, QStringLiteral("REGIME_TRIB"));
    layout->addWidget(RegimeTributario);

    auto* botoes = new QHBoxLayout;
    btnGravar = new QPushButton(QStringLiteral("&Gravar e Sair"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar e Sair"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);

    connect(TipoCliente, &TCampoOpcoes::ItemEscolhido, this, &TFrmCadEmpresa::TipoClienteClick);
    connect(btnGravar, &QPushButton::clicked, this, &TFrmCadEmpresa::btnGravarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmCadEmpresa::btnCancelarClick);
    // Each look-up runs through Executar, so an std::exception it raises is reported with the
    // method's name instead of escaping the slot.
    connect(btnCNPJ, &QPushButton::clicked, this, [this] { Executar(&TFrmCadEmpresa::btnCNPJClick, "btnCNPJClick"); });
    connect(btnBuscarCEP, &QPushButton::clicked, this,
            [this] { Executar(&TFrmCadEmpresa::btnBuscarCEPClick, "btnBuscarCEPClick"); });
    connect(BtnLogoRelatorios, &QPushButton::clicked, this,
            [this] { Executar(&TFrmCadEmpresa::BtnLogoRelatoriosClick, "BtnLogoRelatoriosClick"); });
    connect(IDBEditDialog1, &TEditCodigoPesquisa::Pesquisado, this,
            [this] { TRegrasParte::PreencherMunicipio(*FBuffer, *IDBEditDialog1); });

    // The field-exit checks: leaving the document field formats and validates it, and leaving the
    // CEP field formats the CEP.
    auto* saidas = new TSaidaCampos(FBuffer, this);
    saidas->DefinirBotoes(btnCancelar, btnGravar);
    saidas->Vigiar(EditCNPJ, [this] { ValidarDocumento(); }, true);
    saidas->Vigiar(edtCEP, [this] { edtCEPExit(); });
    // Covers every child widget that exists now, nested ones included; a widget created after this
    // line gets no Enter handling.
    for (QWidget* campo : findChildren<QWidget*>())
        campo->installEventFilter(this);

    // Last, after all bindings, so the fields show the defaults the new-record callback sets.
    FBuffer->insert();
}

TFrmCadEmpresa::~TFrmCadEmpresa()
{
    if (FrmCadEmpresa == this)
        FrmCadEmpresa = nullptr;
}

// Every field starts upper case and bound to ACampo. An AMaximo of zero or less leaves the field's
// length as Qt sets it; edtUF passes 2.
TCampoTexto* TFrmCadEmpresa::Texto(const QString& ANome, const QString& ACampo, int AMaximo)
{
    auto* edit = new TCampoTexto(this);
    edit->setObjectName(ANome);
    edit->DefinirMaiusculas(true);
    if (AMaximo > 0)
        edit->setMaxLength(AMaximo);
    edit->Ligar(FBuffer, ACampo);
    return edit;
}

// Any TIPO other than exactly "FISICA", including an empty one, counts as a company and is checked
// as a CNPJ.
bool TFrmCadEmpresa::Fisica() const
{
    return FBuffer->field(QStringLiteral("TIPO")).asString() == QLatin1String("FISICA");
}

// An empty document, or a buffer that is not editing, passes, so a company can be saved without a
// document. Otherwise the formatted text is written back to the buffer even when it is invalid.
// The check uses the trimmed text as it was read. On failure the warning names CPF or CNPJ after
// TIPO, and the focus returns to the field.
bool TFrmCadEmpresa::ValidarDocumento()
{
    const QString documento = FBuffer->field(kDocumento).asString().trimmed();
    if (documento.isEmpty() || !FBuffer->isEditing())
        return true;
    const TTipoDocumento tipo = Fisica() ? TTipoDocumento::CPF : TTipoDocumento::CNPJ;
    FBuffer->setValue(kDocumento, TRegrasParte::FormatarDocumento(documento, tipo));
    if (TRegrasParte::DocumentoValido(documento, tipo))
        return true;
    TSistemaMensagens::Avisar(TRegrasParte::Rotulo(tipo) + QStringLiteral(" inválido ou não informado!"));
    EditCNPJ->setFocus();
    return false;
}

// The rule, the message and the field to focus all come from TRegrasParte; only the column and the
// message text are given here.
bool TFrmCadEmpresa::ValidarInscricaoEstadual()
{
    return TRegrasParte::VerificarInscricao(*FBuffer, QStringLiteral("INSC_ESTADUAL"),
                                            QStringLiteral("Isncrição Estadua Invalida!"), edtIE);
}

void TFrmCadEmpresa::edtCEPExit()
{
    TRegrasParte::FormatarCEPDoRegistro(*FBuffer);
}

void TFrmCadEmpresa::btnCNPJClick()
{
    // Uses the text the edit shows rather than the buffer's value.
    TRegrasParte::ConsultarCNPJ(FConexao, *FBuffer, EditCNPJ->text(), kColunas, kAvisos, EditCNPJ, btnCNPJ);
}

void TFrmCadEmpresa::btnBuscarCEPClick()
{
    // The focus moves to the number only when the look-up reports success, because the number is
    // the part of the address that is typed next.
    if (TRegrasParte::ConsultarCEP(FConexao, *FBuffer, kAvisos))
        edtNumero->setFocus();
}

// Returns false, with the buffer untouched, when the file cannot be opened or Qt cannot decode the
// bytes. On success the file's own bytes are stored in IMG_LOGO, not a re-encoded copy, and the
// buffer is put into edit first when needed.
bool TFrmCadEmpresa::CarregarLogo(const QString& AArquivo)
{
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = arquivo.readAll();
    QPixmap imagem;
    if (!imagem.loadFromData(bytes))
        return false;
    if (!FBuffer->isEditing())
        FBuffer->edit();
    FBuffer->setValue(QStringLiteral("IMG_LOGO"), bytes);
    ImgLogo->setPixmap(imagem.scaled(ImgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

void TFrmCadEmpresa::BtnLogoRelatoriosClick()
{
    // The formats this program reads (Windows metafiles are not among them).
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QStringLiteral("Logo na NF-e"), QString(),
        QStringLiteral("Todas as imagens (*.gif *.jpg *.jpeg *.png *.bmp *.ico);;GIF Image (*.gif);;"
                       "JPEG Image File (*.jpg *.jpeg);;PNG Image (*.png);;Bitmaps (*.bmp);;Icons (*.ico)"));
    // An empty name means the file dialog was cancelled: nothing is loaded and no warning is
    // shown.
    if (!arquivo.isEmpty() && !CarregarLogo(arquivo))
        TSistemaMensagens::Avisar(QStringLiteral("Não foi possível ler a imagem: ") + arquivo);
}

void TFrmCadEmpresa::btnGravarClick()
{
    // The checks run in order and stop at the first failure, which has already warned and focused
    // its field.
    if (!ValidarDocumento() || !ValidarInscricaoEstadual()
        || !TRegrasParte::VerificarEmail(*FBuffer, QStringLiteral("EMAIL"), windowTitle(), edtEmail))
        return;
    try {
        if (FBuffer->isEditing())
            FBuffer->post();
    } catch (const std::exception& e) {
        // The dialog stays open with what was typed.
        TTratamentoErros::MostrarMensagem(TClassificacaoErro::Mensagem(e), TTipoErro::teErro);
        return;
    }
    // Read after the post, so the value is the one the saved row holds.
    FEmpresaGravada = FBuffer->field(QStringLiteral("EMPRESA")).asInteger();
    accept();
}

void TFrmCadEmpresa::btnCancelarClick()
{
    reject();
}

// QDialog sends Escape and closing the window through reject(), so the buffer is cancelled on
// every way out, not only on the button.
void TFrmCadEmpresa::reject()
{
    FBuffer->cancel();
    QDialog::reject();
}

void TFrmCadEmpresa::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    // Runs on every showing, so the dialog always opens on the company name.
    edtRazaoSocial->setFocus();
}

bool TFrmCadEmpresa::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Enter moves to the next control.
    if (AEvento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(AEvento);
        // Only Enter without modifiers, and only outside push buttons. A focused button still
        // takes its Enter, and Shift+Enter passes through. Returning true keeps the event from the
        // dialog.
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && tecla->modifiers() == Qt::NoModifier
            && qobject_cast<QPushButton*>(AObjeto) == nullptr) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

void TFrmCadEmpresa::TipoClienteClick()
{
    // Only the label follows the type; the stored document is checked against the new type the
    // next time it is validated.
    lblCNPJ->setText(Fisica() ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
}

void TFrmCadEmpresa::Executar(void (TFrmCadEmpresa::*APasso)(), const char* AContexto)
{
    // Only std::exception is caught and reported with AContexto as the method's name; any other
    // exception passes on.
    try {
        (this->*APasso)();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QString::fromLatin1(AContexto));
    }
}
