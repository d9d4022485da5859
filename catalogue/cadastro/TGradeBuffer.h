#pragma once

// A read-only grid over an EditBuffer, as every register list and search dialog shows one: whole
// rows selected, the program's cell painter, the buffer's current row and the grid's followed
// both ways, and the columns shown chosen by name with their titles and widths.

#include <QList>
#include <QObject>
#include <QString>

class EditBuffer;
class QTableView;
class QueryModel;

// A column of a grid: the query's column, its title (empty: the column's own) and width (0: the
// default).
struct TColunaGrade
{
    QString Campo;
    QString Titulo;
    int Largura = 0;
};

// Shows these columns of the grid's model in this order, the others hidden (none: all shown).
void MostrarColunasGrade(QTableView* AGrade, const QueryModel& AModelo, const QList<TColunaGrade>& AColunas);
// A read-only grid over a model: whole rows selected, Tab leaving it, the program's cell painter,
// the columns above with their titles kept by the model and shown again after every refresh.
void PrepararGradeConsulta(QTableView* AGrade, QueryModel* AModelo, const QList<TColunaGrade>& AColunas);

class TGradeBuffer : public QObject
{
    Q_OBJECT

public:
    // Sets the grid up over the buffer's model; the grid owns this object.
    TGradeBuffer(QTableView* AGrade, EditBuffer* ABuffer);

    // The columns shown, in this order; the others are hidden. An empty list shows them all.
    // Kept across searches.
    void DefinirColunas(const QList<TColunaGrade>& AColunas);
    // Moves the current row by ADelta (Up and Down typed in a search box); False without rows.
    bool MoverLinha(int ADelta);

private:
    void AplicarColunas();
    void GradeMudouLinha();
    void BufferMudouLinha();

    QTableView* FGrade;
    EditBuffer* FBuffer;
    QList<TColunaGrade> FColunas;
    bool FSincronizando = false;
};
