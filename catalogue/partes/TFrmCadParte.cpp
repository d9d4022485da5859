/*
 * Builds one register window shared by suppliers, carriers and collaborators, and takes everything
 * that differs from a TConfigParte returned by one of the three Config functions. The constructor
 * points the list query at the config's table and filter, lays out identification, address,
 * contacts and notes, and binds each edit to a column of QryCadastro. Field exits run through
 * TSaidaCampos and the two look-up buttons through Consultar. The framework hooks set new-row
 * values, remember the document when an edit starts, lock the person type while editing, and
 * repeat the document and state-registration checks before the base save. The checks themselves
 * are TRegrasParte's, which receives the buffer, the table and the edit to focus.
 */
#include "catalogue/partes/TFrmCadParte.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/partes/TRegrasParte.h"
#include "catalogue/partes/TSaidaCampos.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Clock.h"

// Built once on the first call and then shared; each window copies it into FConfig. In field order
// the supplier has the seven summary columns, new rows of type 'J' with no classification, "Novo"
// setting TIPO again, the IE checked before a save only for type 'J', and no collaborator fields.
const TConfigParte& ConfigFornecedor()
{
    static const TConfigParte c {
        QStringLiteral("FrmCadFornecedor"), QStringLiteral("Cadastro de Fornecedor"), QStringLiteral("CAD_FORNECEDOR"),
        CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR")),
        true, QStringLiteral("J"), QString(), true, true, false};
    return c;
}

// Same as the supplier except that the grid shows every column and the IE is checked before every
// save, whatever the TIPO.
const TConfigParte& ConfigTransportadora()
{
    static const TConfigParte c {QStringLiteral("FrmCadTransportadora"), QStringLiteral("Cadastro de Transportadora"),
                                 QStringLiteral("CAD_TRANSPORTADORA"),
                                 CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR")),
                                 false, QStringLiteral("J"), QString(), true, false, false};
    return c;
}

// New rows are type 'F' with CLASSIFICACAO 'VENDEDOR'. "Novo" leaves TIPO as the new-row hook set
// it, the IE is checked before every save, and the role, salary and commission fields are built.
const TConfigParte& ConfigColaborador()
{
    static const TConfigParte c {QStringLiteral("FrmCadColaborador"), QStringLiteral("Cadastro de Colaborador"),
                                 QStringLiteral("CAD_COLABORADOR"),
                                 CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR")), false,
                                 QStringLiteral("F"), QStringLiteral("VENDEDOR"), false, false, true};
    return c;
}

TFrmCadParte::TFrmCadParte(const TConfigParte& AConfig, QWidget* AOwner) : TfrmBaseCadastro(AOwner), FConfig(AConfig)
{
    setObjectName(FConfig.Componente);
    setWindowTitle(FConfig.Titulo);
    // Table and filter come from the config, so the three windows' lists differ only by those two
    // strings.
    QryCadastro->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 /*where*/").arg(FConfig.Tabela, FConfig.Filtro));
    QryCadastro->setDisplayLabel(QStringLiteral("NOME"), QStringLiteral("Nome | Razão Social"));
    // Without this call the grid keeps every column of SELECT *, as it does for carriers and
    // collaborators.
    if (FConfig.ColunasResumidas)
        DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                             {QStringLiteral("NOME"), QStringLiteral("Nome | Razão Social"), 280},
                             {QStringLiteral("CPF_CNPJ"), QStringLiteral("CPF | CNPJ"), 140},
                             {QStringLiteral("CELULAR"), QStringLiteral("Celular"), 110},
                             {QStringLiteral("END_ENDERECO"), QStringLiteral("Endereço"), 220},
                             {QStringLiteral("END_CIDADE"), QStringLiteral("Município"), 160},
                             {QStringLiteral("END_UF"), QStringLiteral("UF"), 40}});

    auto* raiz = new QVBoxLayout(AreaCadastro());
    auto* identificacao = new QGroupBox(QStringLiteral("Identificação"), AreaCadastro());
    auto* formId = new QFormLayout(identificacao);
    auto* linhaOpcoes = new QHBoxLayout;
    // Its values 'J' and 'F' are what Pessoa() and the IE rule in btnSalvarClick compare TIPO
    // against.
    TipoCadastro = new TCampoOpcoes(QStringLiteral("Tipo de Cadastro"), identificacao);
    TipoCadastro->setObjectName(QStringLiteral("TipoCadastro"));
    TipoCadastro->DefinirColunas(2);
    TipoCadastro->AdicionarItem(QStringLiteral("Juridica"), QStringLiteral("J"));
    TipoCadastro->AdicionarItem(QStringLiteral("Física"), QStringLiteral("F"));
    TipoCadastro->Ligar(QryCadastro, QStringLiteral("TIPO"));
    RadioAtivo = new TCampoOpcoes(QStringLiteral("Cadastro Ativo"), identificacao);
    RadioAtivo->setObjectName(QStringLiteral("RadioAtivo"));
    RadioAtivo->DefinirColunas(2);
    RadioAtivo->AdicionarItem(QStringLiteral("Sim"), QStringLiteral("SIM"));
    RadioAtivo->AdicionarItem(QStringLiteral("Não"), QStringLiteral("NAO"));
    RadioAtivo->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    linhaOpcoes->addWidget(TipoCadastro);
    linhaOpcoes->addWidget(RadioAtivo);
    formId->addRow(linhaOpcoes);
    // Texto builds an upper-case edit bound to the column, unless its third argument is false.
    EditNome = Texto("EditNome", QStringLiteral("NOME"));
    formId->addRow(QStringLiteral("Nome | Razão Social"), EditNome);
    EditNomeFantasia = Texto("EditNomeFantasia", QStringLiteral("NOME_FANTASIA"));
    formId->addRow(QStringLiteral("Nome Fantasia"), EditNomeFantasia);
    auto* linhaCNPJ = new QHBoxLayout;
    EditCNPJ = Texto("EditCNPJ", QStringLiteral("CPF_CNPJ"));
    btnCNPJ = new QPushButton(QStringLiteral("Consultar CNPJ"), identificacao);
    btnCNPJ->setObjectName(QStringLiteral("btnCNPJ"));
    btnCNPJ->setFocusPolicy(Qt::NoFocus);
    linhaCNPJ->addWidget(EditCNPJ);
    linhaCNPJ->addWidget(btnCNPJ);
    formId->addRow(QStringLiteral("CNPJ"), linhaCNPJ);
    EditInscEstadual = Texto("EditInscEstadual", QStringLiteral("RG_IE"));
    formId->addRow(QStringLiteral("Inscrição Estadual"), EditInscEstadual);
    // Only the collaborator window creates these three widgets. In the other two windows
    // RadioClassificacao, EditSalario and EditComissao stay null, so new code that touches them
    // must test for that.
    if (FConfig.CamposColaborador) {
        RadioClassificacao = new TCampoOpcoes(QStringLiteral("Classificação"), identificacao);
        RadioClassificacao->setObjectName(QStringLiteral("RadioClassificacao"));
        RadioClassificacao->DefinirColunas(4);
        RadioClassificacao->AdicionarItem(QStringLiteral("Vendedor(a)"), QStringLiteral("VENDEDOR"));
        RadioClassificacao->AdicionarItem(QStringLiteral("Representante"), QStringLiteral("REPRESENTANTE"));
        RadioClassificacao->AdicionarItem(QStringLiteral("Operador(a) de Caixa"), QStringLiteral("OPERADORCAIXA"));
        RadioClassificacao->AdicionarItem(QStringLiteral("Gerente/Adm"), QStringLiteral("GERENTE"));
        RadioClassificacao->Ligar(QryCadastro, QStringLiteral("CLASSIFICACAO"));
        formId->addRow(RadioClassificacao);
        EditSalario = new TCampoNumero(identificacao);
        EditSalario->setObjectName(QStringLiteral("EditSalario"));
        EditSalario->DefinirFormato(QStringLiteral("0.00"));
        EditSalario->Ligar(QryCadastro, QStringLiteral("SALARIO"));
        formId->addRow(QStringLiteral("Salário"), EditSalario);
        EditComissao = new TCampoNumero(identificacao);
        EditComissao->setObjectName(QStringLiteral("EditComissao"));
        EditComissao->DefinirFormato(QStringLiteral("0.00"));
        EditComissao->Ligar(QryCadastro, QStringLiteral("COMISSAO"));
        formId->addRow(QStringLiteral("Comissão (%)"), EditComissao);
    }
    raiz->addWidget(identificacao);

    auto* paginas = new QTabWidget(AreaCadastro());
    paginas->setObjectName(QStringLiteral("PageEndereco"));
    auto* endereco = new QWidget(paginas);
    auto* formEnd = new QFormLayout(endereco);
    auto* linhaCEP = new QHBoxLayout;
    edtCEP = Texto("edtCEP", QStringLiteral("END_CEP"));
    btnBuscaCep = new QPushButton(QStringLiteral("Buscar CEP"), endereco);
    btnBuscaCep->setObjectName(QStringLiteral("btnBuscaCep"));
    btnBuscaCep->setFocusPolicy(Qt::NoFocus);
    linhaCEP->addWidget(edtCEP);
    linhaCEP->addWidget(btnBuscaCep);
    formEnd->addRow(QStringLiteral("CEP"), linhaCEP);
    EditEndereco = Texto("EditEndereco", QStringLiteral("END_ENDERECO"));
    formEnd->addRow(QStringLiteral("Endereço"), EditEndereco);
    EditNumero = Texto("EditNumero", QStringLiteral("END_NUMERO"));
    formEnd->addRow(QStringLiteral("Número"), EditNumero);
    EditComplemento = Texto("EditComplemento", QStringLiteral("END_COMPLEMENTO"));
    formEnd->addRow(QStringLiteral("Complemento"), EditComplemento);
    EditBairro = Texto("EditBairro", QStringLiteral("END_BAIRRO"));
    formEnd->addRow(QStringLiteral("Bairro"), EditBairro);
    // The city is picked by its code. After a search, the Pesquisado signal runs
    // IDBEditDialog1Exit, which copies the city's name and state into the row.
    IDBEditDialog1 = new TEditCodigoPesquisa(ConexaoDoPrograma(), endereco);
    IDBEditDialog1->setObjectName(QStringLiteral("IDBEditDialog1"));
    TRegrasParte::ConfigurarCidade(*IDBEditDialog1);
    IDBEditDialog1->Ligar(QryCadastro, QStringLiteral("END_IDCIDADE"));
    connect(IDBEditDialog1, &TEditCodigoPesquisa::Pesquisado, this, &TFrmCadParte::IDBEditDialog1Exit);
    formEnd->addRow(QStringLiteral("Cód. Cidade [IBGE] | Cidade"), IDBEditDialog1);
    EditUF = Texto("EditUF", QStringLiteral("END_UF"));
    // Two letters, the size of the END_UF value that the IE check and the city fill read and
    // write.
    EditUF->setMaxLength(2);
    formEnd->addRow(QStringLiteral("UF"), EditUF);
    EditReferencia = Texto("EditReferencia", QStringLiteral("END_REFERENCIA"));
    formEnd->addRow(QStringLiteral("Ponto de Referência:"), EditReferencia);
    paginas->addTab(endereco, QStringLiteral("Endereço"));

    auto* contatos = new QWidget(paginas);
    auto* formCont = new QFormLayout(contatos);
    EditFone = Texto("EditFone", QStringLiteral("FONE"));
    formCont->addRow(QStringLiteral("Fone"), EditFone);
    EditCelular = Texto("EditCelular", QStringLiteral("CELULAR"));
    formCont->addRow(QStringLiteral("Celular"), EditCelular);
    // The e-mail is the one edit left in the case it was typed in.
    EditEmail = Texto("EditEmail", QStringLiteral("EMAIL"), false);
    formCont->addRow(QStringLiteral("E-mail"), EditEmail);
    EditContato = Texto("EditContato", QStringLiteral("CONTATO"));
    formCont->addRow(QStringLiteral("Contato"), EditContato);
    paginas->addTab(contatos, QStringLiteral("Contatos"));
    raiz->addWidget(paginas);

    auto* detalhes = new QGroupBox(QStringLiteral("Detalhes"), AreaCadastro());
    auto* layoutDetalhes = new QVBoxLayout(detalhes);
    MemoObs = Texto("MemoObs", QStringLiteral("OBS"));
    layoutDetalhes->addWidget(MemoObs);
    raiz->addWidget(detalhes);
    raiz->addStretch();

    // Choosing the type moves straight to the CPF/CNPJ edit, whose kind that choice has just
    // changed.
    connect(TipoCadastro, &TCampoOpcoes::ItemEscolhido, this, [this] { EditCNPJ->setFocus(Qt::OtherFocusReason); });
    // Both look-ups run through Consultar, so a std::exception thrown inside them becomes a
    // message instead of leaving the slot.
    connect(btnCNPJ, &QPushButton::clicked, this, [this] { Consultar(&TFrmCadParte::btnCNPJClick, "btnCNPJClick"); });
    connect(btnBuscaCep, &QPushButton::clicked, this,
            [this] { Consultar(&TFrmCadParte::btnBuscaCepClick, "btnBuscaCepClick"); });
    // On leaving each watched edit its check runs: CPF/CNPJ, state registration, postal code. The
    // cancel and save buttons are also handed to the watcher.
    auto* saidas = new TSaidaCampos(QryCadastro, this);
    saidas->DefinirBotoes(btnCancelar, btnSalvar);
    saidas->Vigiar(EditCNPJ, [this] { EditCNPJExit(); }, true);
    saidas->Vigiar(EditInscEstadual, [this] { ValidarInscricaoEstadual(); });
    saidas->Vigiar(edtCEP, [this] { edtCEPExit(); });
}

// Each edit is parented to the register area and given its object name before being bound to its
// column of QryCadastro.
TCampoTexto* TFrmCadParte::Texto(const char* ANome, const QString& ACampo, bool AMaiusculas)
{
    auto* edit = new TCampoTexto(AreaCadastro());
    edit->setObjectName(QString::fromLatin1(ANome));
    edit->DefinirMaiusculas(AMaiusculas);
    edit->Ligar(QryCadastro, ACampo);
    return edit;
}

// Tells the framework the main table and which of its columns hold the code, the description and
// the active status.
void TFrmCadParte::ConfigurarCamposTabela()
{
    FTabelaPrincipal = FConfig.Tabela;
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

// True only when TIPO is exactly 'F'. Any other value, an empty one included, is treated as a
// company, and its document as a CNPJ.
bool TFrmCadParte::Pessoa() const
{
    return QryCadastro->field(QStringLiteral("TIPO")).asString() == QLatin1String("F");
}

// Every new row gets today's date, the config's type and the active status. CLASSIFICACAO is
// written only when the config names one, so suppliers and carriers leave it untouched.
void TFrmCadParte::QryCadastroNewRecord()
{
    QryCadastro->setValue(QStringLiteral("DATA_CADASTRO"), Clock::today());
    QryCadastro->setValue(QStringLiteral("TIPO"), FConfig.TipoNovo);
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    if (!FConfig.ClassificacaoNova.isEmpty())
        QryCadastro->setValue(QStringLiteral("CLASSIFICACAO"), FConfig.ClassificacaoNova);
}

// A name made only of spaces is refused like an empty one, and the focus moves only when the edit
// is visible. After that, the e-mail is refused if it holds a control character.
bool TFrmCadParte::ValidarCampos()
{
    if (QryCadastro->field(QStringLiteral("NOME")).asString().trimmed().isEmpty()) {
        ExibirMensagem(QStringLiteral("O campo NOME é obrigatório!"), QStringLiteral("AVISO"));
        if (EditNome->isVisible())
            EditNome->setFocus();
        return false;
    }
    return TRegrasParte::VerificarEmail(*QryCadastro, QStringLiteral("EMAIL"), ObterNomeFormulario(), EditEmail);
}

// On insert the original is empty, so any document typed into a new row counts as changed and is
// checked at save. On edit it holds the stored value, so an untouched document skips the duplicate
// search.
void TFrmCadParte::DepoisDeIniciarEdicao()
{
    FDocumentoOriginal = QryCadastro->state() == EditBuffer::State::Insert
        ? QString()
        : QryCadastro->field(QStringLiteral("CPF_CNPJ")).asString();
}

// When the base class did not enter insert state, nothing else runs. Otherwise the type becomes
// choosable again after btnEditarClick may have locked it.
void TFrmCadParte::btnNovoClick()
{
    TfrmBaseCadastro::btnNovoClick();
    if (QryCadastro->state() != EditBuffer::State::Insert)
        return;
    TipoCadastro->setEnabled(true);
    if (FConfig.NovoDefineTipo)
        QryCadastro->setValue(QStringLiteral("TIPO"), FConfig.TipoNovo);
}

// The type is locked only once the row is really in edit state, and it stays locked until
// btnNovoClick enables it again.
void TFrmCadParte::btnEditarClick()
{
    TfrmBaseCadastro::btnEditarClick();
    if (QryCadastro->state() == EditBuffer::State::Edit)
        TipoCadastro->setEnabled(false);
}

// Checks run only while the buffer is editing. Either refusal returns before the base save, which
// leaves the row in edit.
void TFrmCadParte::btnSalvarClick()
{
    if (QryCadastro->isEditing()) {
        const QString documento = QryCadastro->field(QStringLiteral("CPF_CNPJ")).asString();
        // A blank document passes here because of VerificarDocumento(false), and one equal to the
        // value at the start of the edit is not checked again.
        if (!documento.trimmed().isEmpty() && documento != FDocumentoOriginal && !VerificarDocumento(false))
            return;
        // Example: a supplier of type 'F' skips the IE check, while a carrier or collaborator of
        // type 'F' does not.
        const bool checarIE = !FConfig.IESoJuridica || QryCadastro->field(QStringLiteral("TIPO")).asString() == QLatin1String("J");
        if (checarIE && !ValidarInscricaoEstadual())
            return;
    }
    TfrmBaseCadastro::btnSalvarClick();
}

// Picks CPF or CNPJ from TIPO, then works in order: blank handling, formatting written back, check
// digits, and the duplicate search in the config's table excluding this row's CODIGO.
bool TFrmCadParte::VerificarDocumento(bool AVazioRecusado)
{
    const TTipoDocumento tipo = Pessoa() ? TTipoDocumento::CPF : TTipoDocumento::CNPJ;
    const QString rotulo = TRegrasParte::Rotulo(tipo);
    const QString documento = QryCadastro->field(QStringLiteral("CPF_CNPJ")).asString().trimmed();
    if (documento.isEmpty()) {
        if (!AVazioRecusado)
            return true;
        TSistemaMensagens::Avisar(rotulo + QStringLiteral(" não informado!"));
        EditCNPJ->setFocus();
        return false;
    }
    // The stored text is rewritten before the validity test, so even a document that is then
    // refused is left formatted. It is written only when it differs. Example: CNPJ
    // '12345678000199' becomes '12.345.678/0001-99'.
    const QString formatado = TRegrasParte::FormatarDocumento(documento, tipo);
    if (formatado != QryCadastro->field(QStringLiteral("CPF_CNPJ")).asString())
        QryCadastro->setValue(QStringLiteral("CPF_CNPJ"), formatado);
    if (!TRegrasParte::DocumentoValido(documento, tipo)) {
        TSistemaMensagens::Avisar(rotulo + QStringLiteral(" inválido!"));
        EditCNPJ->setFocus();
        return false;
    }
    // A duplicate shows the other row's code and name and empties CPF_CNPJ; a failed search also
    // gives false.
    return TRegrasParte::RecusarDuplicado(ConexaoDoPrograma(), *QryCadastro, FConfig.Tabela, tipo, windowTitle(), EditCNPJ);
}

// Outside an edit the exit passes. Inside one, a blank document is refused, unlike in the save's
// check.
bool TFrmCadParte::EditCNPJExit()
{
    if (!QryCadastro->isEditing())
        return true;
    return VerificarDocumento(true);
}

// The value is checked against END_UF. When it is valid and the row is being edited, the stored
// value loses its punctuation.
bool TFrmCadParte::ValidarInscricaoEstadual()
{
    return TRegrasParte::VerificarInscricao(*QryCadastro, QStringLiteral("RG_IE"), QStringLiteral("Isncrição Estadua Invalida!"),
                                            EditInscEstadual);
}

// Only a postal code of eight digits, punctuation aside, is reformatted; anything else stays as
// typed.
void TFrmCadParte::edtCEPExit()
{
    TRegrasParte::FormatarCEPDoRegistro(*QryCadastro);
}

// Uses the default notices; a successful reply overwrites the address columns.
void TFrmCadParte::btnBuscaCepClick()
{
    TRegrasParte::ConsultarCEP(ConexaoDoPrograma(), *QryCadastro, TAvisosConsulta {});
}

// Does nothing for type 'F'. The edit's visible text is sent rather than the stored column, and
// the button stays disabled while the query runs.
void TFrmCadParte::btnCNPJClick()
{
    if (Pessoa())
        return;
    TRegrasParte::ConsultarCNPJ(ConexaoDoPrograma(), *QryCadastro, EditCNPJ->text(), TColunasParte {},
                                TAvisosConsulta {}, EditCNPJ, btnCNPJ);
}

// Copies the chosen city's state code, state and name, or clears the state when the code found
// nothing.
void TFrmCadParte::IDBEditDialog1Exit()
{
    TRegrasParte::PreencherMunicipio(*QryCadastro, *IDBEditDialog1);
}

// Calls the member step through its pointer. Only std::exception is caught and shown with the
// context name, so any other exception still propagates.
void TFrmCadParte::Consultar(void (TFrmCadParte::*APasso)(), const char* AContexto)
{
    try {
        (this->*APasso)();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QString::fromLatin1(AContexto));
    }
}
