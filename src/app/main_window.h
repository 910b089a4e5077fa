#pragma once

#include <QMainWindow>

namespace virav {

class AppDatabase;

// The application window. Until the start-up sequence and the shell exist it only shows that the
// database opened, and where.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppDatabase& database, QWidget* parent = nullptr);

private:
    void showStatus(const QString& text);
};

}  // namespace virav
