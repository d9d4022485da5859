#pragma once

// The window every register of the shop is made from: a search page (live search box, status
// tabs "Ativos", "Inativos", "Todos", a read-only grid and the buttons new, edit, delete, print,
// history and leave) and an edit page (the register's editors and save, cancel), all by function
// keys. Its rules live in TfrmBaseCadastroLogica; this class wires the widgets to them.
//
// A register derives from it and:
//   - in its constructor sets its objectName (its functionality code), caption, the SQL of
//     QryCadastro (with :PROCURAR and "/*where*/") and puts its editors on AreaCadastro(),
//     bound to QryCadastro by column (catalogue/cadastro/TCampo*.h, TEditCodigoPesquisa);
//   - overrides ConfigurarCamposTabela (FTabelaPrincipal, FCampoCodigo, FCampoDescricao,
//     FCampoStatus) and, as it needs, the hooks, QryCadastroNewRecord and the button steps.
// It is created with CriarFormulario<T>(owner) like every module window.
//
// Keys: one table by state (TfrmBaseCadastroLogica::AcaoDaTecla), taken at the window before its
// children; a key the window acts on is consumed there (the focused control never gets it), a
// key of the table it does not act on (its button disabled) goes on to the focused control. Each operation has one
// action, run by its button and its key; the action runs the window's virtual button step
// (btnNovoClick...), so a register's own step runs on every path. The grid's Enter and double
// click run btnEditarClick even while the edit button is disabled.

#include <QList>
#include <QPointer>
#include <QString>

#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/cadastro/TfrmBaseCadastroLogica.h"
#include "core/TfrmUniversal.h"

class EditBuffer;
class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QTableView;

class TfrmBaseCadastro : public TfrmUniversal, public ICadastroJanela
{
    Q_OBJECT

    // First, so that QryCadastro and the settings below can refer to it.
    TfrmBaseCadastroLogica FLogica;

public:
    explicit TfrmBaseCadastro(QWidget* AOwner = nullptr);
    ~TfrmBaseCadastro() override;

    // The inherited creation, then: caption, first tab, the search page, Inicializar with
    // tfCadastro and the component name, and the rules' creation steps.
    void FormCreate() override;

    void ExecutarNovo() { FLogica.ExecutarNovo(); }
    void ExecutarEditar() { FLogica.ExecutarEditar(); }
    void ExecutarExcluir() { FLogica.ExecutarExcluir(); }
    void ExecutarSalvar() { FLogica.ExecutarSalvar(); }
    void ExecutarCancelar() { FLogica.ExecutarCancelar(); }
    void Localizar();

    [[nodiscard]] TfrmBaseCadastroLogica& Logica() { return FLogica; }
    [[nodiscard]] TEstadoFormulario EstadoAtual() const { return FLogica.EstadoAtual(); }
    [[nodiscard]] int CodigoAtual() const { return FLogica.CodigoAtual(); }
    // Where the register lays out its editors (the panel inside ScrollBoxPrincipal).
    [[nodiscard]] QWidget* AreaCadastro() const { return FAreaCadastro; }
    // The grid shows these columns, in this order, with these titles; the others are hidden.
    void DefinirColunasGrade(const QList<TColunaGrade>& AColunas);

    // The Part's button steps; a register may replace one and call the base's.
    virtual void btnNovoClick();
    virtual void btnEditarClick();
    virtual void btnExcluirClick();
    virtual void btnSalvarClick();
    virtual void btnCancelarClick();
    virtual void btnImprimirClick();
    virtual void btnHistoricoClick();
    virtual void btnSairClick();

    // ICadastroJanela, the rights and messages of TfrmUniversal.
    [[nodiscard]] bool Permite(const QString& ATipoPermissao) const override { return TemPermissao(ATipoPermissao); }
    void ExibirMensagem(const QString& AMensagem, const QString& ATipo) const override
    {
        TfrmUniversal::ExibirMensagem(AMensagem, ATipo);
    }
    void RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                           const QString& AValoresAntigos, const QString& AValoresNovos) override;
    void RegistrarErro(const QString& ACodigo, const QString& AMensagem) override;

    // The register's hooks (empty in the base, ValidarCampos the required-fields check).
    void ConfigurarCamposTabela() override = 0;
    [[nodiscard]] bool ValidarCampos() override { return FLogica.ValidarCamposObrigatorios(); }
    void AntesDeSalvar() override {}
    void DepoisDeSalvar() override {}
    void AntesDeExcluir() override {}
    void DepoisDeExcluir() override {}
    void DepoisDeIniciarEdicao() override {}
    // The defaults of a new record, run by QryCadastro's insert.
    virtual void QryCadastroNewRecord() {}

    // The screen steps of the rules.
    void ConfigurarBotoes() override;
    void AtualizarInterface() override;
    void FocarEdicao() override;
    void FocarPesquisa() override;

    EditBuffer* const QryCadastro;
    QStackedWidget* PagePrincipal = nullptr;
    QWidget* TabPesquisa = nullptr;
    QWidget* TabCadastro = nullptr;
    QGroupBox* GroupBoxPesquisa = nullptr;
    QLineEdit* EditPesq = nullptr;
    QTableView* JvDBGrid1 = nullptr;
    QTabBar* TabSet1 = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnHistorico = nullptr;
    QPushButton* btnSair = nullptr;
    QScrollArea* ScrollBoxPrincipal = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QAction* acNovo = nullptr;
    QAction* acEditar = nullptr;
    QAction* acExcluir = nullptr;
    QAction* acImprimir = nullptr;
    QAction* acHistorico = nullptr;
    QAction* acSair = nullptr;
    QAction* acSalvar = nullptr;
    QAction* acCancelar = nullptr;

protected:
    // The register's settings (ConfigurarCamposTabela writes them).
    QString& FTabelaPrincipal;
    QString& FCampoCodigo;
    QString& FCampoDescricao;
    QString& FCampoStatus;

    void ConfigurarFormulario() override;
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void CriarPaginaPesquisa();
    void CriarPaginaCadastro();
    QAction* CriarAcao(QPushButton* ABotao, void (TfrmBaseCadastro::*APasso)());
    // Runs a step with every failure handled: by a key only logged ("ERRO_TECLA_ATALHO"),
    // otherwise logged and shown.
    void Executar(void (TfrmBaseCadastro::*APasso)(), const char* AContexto);
    void FormShow();
    [[nodiscard]] bool TratarTecla(QKeyEvent* ATecla);
    void EditPesqChange();
    void TabSet1Click();
    void BufferMudouLinha();
    static void Habilitar(QPushButton* ABotao, QAction* AAcao, bool AHabilitado);

    QWidget* FAreaCadastro = nullptr;
    TGradeBuffer* FGrade = nullptr;
    bool FPorTecla = false;
    // The key event handled last and where, so that its way up the parents is not handled again.
    const QEvent* FUltimaTecla = nullptr;
    QPointer<QWidget> FUltimoAlvo;
};
