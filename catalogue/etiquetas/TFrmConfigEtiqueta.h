#pragma once

// "Configurar Etiqueta": the modal window where the label layouts are kept, previewed and test
// printed. The rules live in TFrmConfigEtiquetaLogica; this window shows its two pages (tabs
// hidden), binds the editors to the two buffers, draws the preview and asks the copies.

#include <QList>

#include "catalogue/etiquetas/TFrmConfigEtiquetaLogica.h"
#include "core/TfrmUniversal.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QFrame;
class QHBoxLayout;
class TGradeBuffer;

class TFrmConfigEtiqueta : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmConfigEtiqueta(Connection& AConexao, QWidget* AOwner = nullptr);
    ~TFrmConfigEtiqueta() override;

    void FormCreate() override;
    [[nodiscard]] TFrmConfigEtiquetaLogica& Logica() { return FLogica; }

    void bbNovoClick();
    void bbAlterarClick();
    void BtnGravaEtqClick();
    void btnCancelarClick();
    void Button4Click();
    void btnImprimirClick();
    void VisualizarEtiqueta();

    QStackedWidget* PageControl1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QTableView* DBGrid3 = nullptr;
    QComboBox* cbModelo = nullptr;
    QComboBox* cbPorta = nullptr;
    QComboBox* cbBackFeed = nullptr;
    QComboBox* cbDPI = nullptr;
    QComboBox* cbOrigem = nullptr;
    QComboBox* cbPagCodigo = nullptr;
    QComboBox* cbColunas = nullptr;
    QComboBox* cbCampo = nullptr;
    QList<QFrame*> Paineis;

protected:
    // The copies typed in "Informe o numero de cópias"; tests replace it.
    virtual QString PerguntarCopias();

private:
    struct TBotao
    {
        const char* nome;
        const char* texto;
        void (TFrmConfigEtiqueta::*acao)();
    };
    // The combos that show and write a column of the layout.
    struct TComboLigado
    {
        QComboBox* combo;
        const char* coluna;
    };
    void AdicionarBotoes(QHBoxLayout* ALinha, QWidget* APagina, const QList<TBotao>& ABotoes);
    [[nodiscard]] QList<TComboLigado> CombosLigados() const;
    void CriarListaPagina();
    void CriarEdicaoPagina();
    void CarregarCombos();
    // Shows the list (0) or the edit page (1) with the focus on its first box.
    void MostrarPagina(int APagina);
    void CombosDoBuffer();
    [[nodiscard]] TConfigImpressoraEtq ConfigImpressora() const;

    TFrmConfigEtiquetaLogica FLogica;
    TGradeBuffer* FGradeLista = nullptr;
    TGradeBuffer* FGradeCampos = nullptr;
    QString nCopias;
};

[[nodiscard]] TfrmUniversal* CriarFrmConfigEtiqueta(QWidget* AOwner);

// "USB:" + each USB printer, "RAW:" + each CUPS queue, then the fixed samples. A failing search
// leaves its part out.
[[nodiscard]] QStringList PortasEtiqueta(const TFisETQ& AImpressora);
